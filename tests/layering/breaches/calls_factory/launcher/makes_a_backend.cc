// Creates a GTK backend, leaving both of its option arguments default-initialized.
auto backend = platform::CreateGtkBackend({}, {});
