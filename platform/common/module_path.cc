// The executable's path, read from the kernel's link to the running image.
#include "platform/api/module_path.h"

#include <filesystem>
#include <system_error>

#include "platform/api/runtime.h"

namespace platform {
namespace {

std::string RunningImagePath() {
  std::error_code error;
  std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : path.string();
}

}  // namespace

std::string DesktopBackend::GetModuleFileName() {
  return RunningImagePath();
}

std::string GetModuleFileName() {
  return Runtime::Exists() ? Runtime::Current().desktop().GetModuleFileName() : RunningImagePath();
}

}  // namespace platform
