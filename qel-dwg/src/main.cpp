// Converter program entry point. The command-line modes are added with the
// converter; until then the program only reports missing arguments.
#ifdef _WIN32
int wmain(int argc, wchar_t**) { return argc < 3 ? 2 : 4; }
#else
int main(int argc, char**) { return argc < 3 ? 2 : 4; }
#endif
