# The Windows build: 64-bit, Unicode, and a runtime linked in, so that every program
# imports only Windows' own DLLs and runs from any folder with nothing beside it.
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX
                        # Windows 7 and later: WinHTTP's proxy and time-out calls used here.
                        _WIN32_WINNT=0x0601 WINVER=0x0601)
add_link_options(-static -static-libgcc -static-libstdc++)
