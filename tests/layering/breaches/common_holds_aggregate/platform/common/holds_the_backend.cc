namespace platform {
void Use(Backend& backend);
}  // namespace platform
