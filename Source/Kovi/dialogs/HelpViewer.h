// The program's help: its text shown in a box of our own.
#pragma once
#include <string>

// The help text's file for a run mode ("\Help\Kovi 5 Help.txt" unless the string table names another).
std::string HelpFileName(int runMode);
// The help text as the viewer shows it: the file's text (at most what an edit holds), line ends made "\r\n";
// empty when the file cannot be read.
std::string ReadHelpText(const std::string& fileName);
bool HelpViewerIsOpen();
// Opens the help (or brings it forward) at the section whose heading line is `topic`, letter case ignored; at
// its first page when no heading is.
void ShowHelpTopic(const std::string& topic);
// The line at the top of the open viewer's text; empty when none is open.
std::string HelpViewerTopLine();
