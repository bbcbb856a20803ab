// The backend the contract tests run against; each test program links one definition.
#pragma once

#include <memory>

#include "platform/api/backend.h"

std::unique_ptr<platform::Backend> MakeBackendUnderTest();
