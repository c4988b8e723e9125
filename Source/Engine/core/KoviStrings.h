// The program's own string table, compiled into the program (error messages are entries 5599 + n).
#pragma once

// The text of entry id, or null when the table has none.
const char* KoviStringTableLookup(int id);
