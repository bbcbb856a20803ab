#include "platform/api/backend.h"
