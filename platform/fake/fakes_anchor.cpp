// Keeps a library linkable while it holds only headers.
