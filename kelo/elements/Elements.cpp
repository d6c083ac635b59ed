// Anchor of the element library (keeps the library non-empty while elements are added).
namespace kelo_elements_anchor {
int Anchor() { return 0; }
} // namespace kelo_elements_anchor
