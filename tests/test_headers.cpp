// The precompiled GoogleTest headers that every test program shares are built with this file.
