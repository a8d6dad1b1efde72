"""The engine package of radude: the native module `core` and its pure-Python layer."""
