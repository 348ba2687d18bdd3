// The owner of the tests' precompiled header (tests/CMakeLists.txt), which
// is made while this program compiles; the program itself does nothing.
int main() { return 0; }
