// Declares a function that hands out a pointer to a platform Backend.
platform::Backend* TheBackend();
