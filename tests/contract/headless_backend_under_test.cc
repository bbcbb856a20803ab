/*
 * Supplies the contract tests with a fresh headless backend for each call.
 */
#include "platform/headless/headless_backend.h"
#include "tests/contract/backend_under_test.h"

std::unique_ptr<platform::Backend> MakeBackendUnderTest() {
  return std::make_unique<platform::HeadlessBackend>();
}
