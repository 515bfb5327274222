#pragma once

#include <dlfcn.h>

// Calls of a library opened at run time (dlopen), for the Linux code that loads one only
// when it is needed.

namespace orvane {

// Finds `name` in `library` as the type its header declares; false when it is missing.
template <typename Function>
bool find_call(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(::dlsym(library, name));
  return function != nullptr;
}

}  // namespace orvane
