// Clipboard helper entry point. The clipboard flow is added with the helper;
// until then the program only checks for its text-file argument.
#ifdef _WIN32
int wmain(int argc, wchar_t**) { return argc < 2 ? 2 : 3; }
#else
int main(int argc, char**) { return argc < 2 ? 2 : 3; }
#endif
