/*
 * Builds the GTK backend for the contract tests, throwing std::runtime_error instead of handing
 * back null when CreateGtkBackend yields no backend.
 */
#include <stdexcept>

#include "tests/contract/backend_under_test.h"

std::unique_ptr<platform::Backend> MakeBackendUnderTest() {
  std::unique_ptr<platform::Backend> backend = platform::CreateGtkBackend(
      {.program_name = "kelvarin-contract", .app_id = "test.kelvarin.Contract"}, {});
  if (!backend) throw std::runtime_error("no display to test the GTK backend on");
  return backend;
}
