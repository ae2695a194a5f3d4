#pragma once

// A sound library loaded at run time (dlopen), once per run, and kept loaded: the devices find
// their calls in it when the first one opens, on the sound output's thread.

#include <dlfcn.h>

#include <mutex>
#include <string>

namespace tilemoor {

class SharedLibrary {
 public:
  explicit SharedLibrary(const char* soname) : soname_(soname) {}

  // Loads the library (the first time only); false (and `whyNot`) when it is not installed.
  bool Load(std::string& whyNot) {
    std::call_once(once_, [&] { handle_ = dlopen(soname_, RTLD_LAZY | RTLD_LOCAL); });
    if (handle_ == nullptr) whyNot = std::string(soname_) + " is not installed";
    return handle_ != nullptr;
  }

  // Sets `function` to the library's call `name`; false (and `whyNot`) when it has none.
  template <typename Function>
  bool Find(Function*& function, const char* name, std::string& whyNot) {
    function = reinterpret_cast<Function*>(dlsym(handle_, name));
    if (function == nullptr) whyNot = std::string("no ") + name;
    return function != nullptr;
  }

 private:
  const char* soname_;
  std::once_flag once_;
  void* handle_ = nullptr;
};

}  // namespace tilemoor

// In a table of a library's calls, CALLS(TILEMOOR_LIBRARY_CALL) declares a pointer to each call
// under the call's own name, and `library.Load(whyNot) CALLS(TILEMOOR_FIND_CALL)` (inside the
// table's own member, with `library` and `whyNot` at hand) finds them all, stopping at the first
// one missing.
#define TILEMOOR_LIBRARY_CALL(name) decltype(&::name) name = nullptr;
#define TILEMOOR_FIND_CALL(name) &&library.Find(name, #name, whyNot)
