#include "radude/core/fs/io.hpp"

namespace radude::fs {

FixedBuffer::FixedBuffer(std::uint64_t size) : storage(new char[size]) {
  data = storage.get();
  this->size = size;
}

std::unique_ptr<IOBuffer> make_fixed_buffer(std::uint64_t size) { return std::make_unique<FixedBuffer>(size); }

}  // namespace radude::fs
