// The core library; its translation units live beside this file.
namespace radude::detail {
int core_library_anchor = 0;
}
