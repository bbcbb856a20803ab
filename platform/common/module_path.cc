// The executable's path, read from the kernel's link to the running image.
#include "platform/api/module_path.h"

#include <filesystem>
#include <system_error>

namespace platform {

std::string GetModuleFileName() {
  std::error_code error;
  std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : path.string();
}

}  // namespace platform
