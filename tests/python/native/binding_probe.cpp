// A test-only extension module: small bindings that hand the shared
// conversions, lock types, enumerations and deprecation helpers of the
// `core` module to pytest. Load `_radude.core` first: it registers the lock
// classes this module returns.
#include "casters/casters.hpp"
#include "shared/attributes.hpp"
#include "shared/deprecation.hpp"
#include "shared/enums.hpp"
#include "shared/lock_types.hpp"

#include <pybind11/pybind11.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <memory_resource>
#include <shared_mutex>
#include <string>
#include <string_view>

namespace py = pybind11;
using namespace radude::py;

namespace {

// A guarded native value: a counter behind a reader-writer lock.
struct Guarded {
    std::shared_mutex mutex;
    int value = 0;
};

// Waiting for the lock lets other Python threads run, so the holder can
// finish and release it.
const LockOps guarded_ops{
    [](void* context) {
        auto* mutex = static_cast<std::shared_mutex*>(context);
        if (mutex->try_lock()) return;
        py::gil_scoped_release unlocked;
        mutex->lock();
    },
    [](void* context) { static_cast<std::shared_mutex*>(context)->unlock(); },
};

struct GuardedHandle {
    std::shared_ptr<Guarded> guarded = std::make_shared<Guarded>();
};

enum class Encoding : std::uint8_t { Utf8, TypeParameter, AsNeeded, None };
constexpr std::array<std::string_view, 4> encoding_keywords{"utf-8", "typeParameter", "as-needed", "none"};

enum class Level : std::uint8_t {};

enum class Flags : std::uint8_t { Empty, OnBreak };
constexpr std::array<std::string_view, 2> flag_keywords{"None", "on-break"};

constexpr Deprecation retired_property{"old", "0.9", "use `new` instead"};
constexpr Deprecation retired_function{"old_function", "0.10", ""};

struct Retiring {
    int reads = 0;
};

}  // namespace

PYBIND11_MODULE(_binding_probe, m) {
    py::module_::import("_radude.core");

    m.def("uuid_echo", [](const boost::uuids::uuid& id) { return id; });
    m.def("uuid_counting", [] {
        boost::uuids::uuid id{};
        for (std::uint8_t i = 0; i < 16; ++i) id.data[i] = i;
        return id;
    });
    m.def("uuid_bytes", [](const boost::uuids::uuid& id) {
        return py::bytes(reinterpret_cast<const char*>(id.data), id.size());
    });
    m.def("fraction", [](long long numerator, long long denominator) {
        return radude::Rational(numerator, denominator);
    });
    m.def("fraction_text", [](long long numerator, long long denominator) {
        return format_to_str(radude::Rational(numerator, denominator));
    });
    m.def("string_id_echo", [](const radude::StringID& id) { return id; });
    m.def("same_string_id", [](const radude::StringID& a, const radude::StringID& b) { return a == b; });
    m.def("text_echo", [](const std::string& text) { return text; });
    m.def("pmr_text_echo", [](const std::pmr::string& text) { return text; });

    py::class_<GuardedHandle>(m, "Guarded", py::dynamic_attr())
        .def(py::init<>())
        .def("mutex",
             [](py::object self) {
                 auto& handle = self.cast<GuardedHandle&>();
                 return SharedMutexPtr(handle.guarded, self, Lock{&handle.guarded->mutex, &guarded_ops});
             })
        .def("try_lock_shared",
             [](GuardedHandle& self) {
                 if (!self.guarded->mutex.try_lock_shared()) return false;
                 self.guarded->mutex.unlock_shared();
                 return true;
             })
        .def("lock_shared", [](GuardedHandle& self) { self.guarded->mutex.lock_shared(); })
        .def("unlock_shared", [](GuardedHandle& self) { self.guarded->mutex.unlock_shared(); })
        .def_property(
            "value", [](GuardedHandle& self) { return self.guarded->value; },
            [](GuardedHandle& self, int value) { self.guarded->value = value; });

    m.def("member_name", [](std::string_view keyword) {
        fmt::memory_buffer buffer;
        return std::string(enum_member_name(buffer, keyword));
    });
    bind_enum<Encoding>(m, "Encoding", encoding_keywords, std::nullopt, "Text encodings.");
    static constexpr std::array<EnumMember, 2> documented{EnumMember{2, "Only when needed."}, EnumMember{7, nullptr}};
    bind_enum<Level>(m, "Documented", encoding_keywords,
                        std::span<const EnumMember>(documented), "Members with docstrings.");
    bind_enum<Flags>(m, "Flags", flag_keywords, std::nullopt, "Flags.", EnumKind::Flag);

    m.def("deprecated_doc", [](std::string_view doc, std::string_view version, std::string_view message) {
        return std::string(deprecated_doc(Deprecation{"item", version, message}, doc));
    });
    py::class_<Retiring>(m, "Retiring")
        .def(py::init<>())
        .def_readonly("reads", &Retiring::reads)
        .def_property_readonly("old", deprecated(retired_property, [](Retiring& self) { return ++self.reads; }),
                               deprecated_doc(retired_property, "The old count."));
    m.def("old_function", deprecated(retired_function, [] { return 1; }),
          deprecated_doc(retired_function, "\n    Return one.\n\n    Always.\n"));
}
