#pragma once

namespace trolvin {

// SQLite's settings for the whole process, made before its first connection
// (later they would be refused): SQLite keeps memory statistics under one
// process-wide lock taken at every allocation, and the window's commands and
// the served devices' commands, each on a thread of their own, would queue on
// it. Nothing in the program reads those statistics.
void configure_sqlite();

}  // namespace trolvin
