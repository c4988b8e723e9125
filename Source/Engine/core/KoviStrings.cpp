/*
 * Turns a numeric id into a fixed English text: window captions, error messages, profile layouts
 * and relative paths. The texts sit in one constant table sorted by id, a check during compilation
 * refuses a table that is out of order, and the lookup relies on that order for its binary search.
 * Nothing is loaded or changed at run time, so a lookup needs no earlier call. Texts come back
 * exactly as stored, with placeholders such as %s still in them, and filling those in is left to
 * the caller.
 */
#include "Engine/core/KoviStrings.h"

#include <algorithm>
#include <iterator>

namespace {

// One row of the table. The rows are written as {id, text}, so the order of the two fields must
// match them. The id has to be stored because the numbering has gaps: 1401 is followed by 1403,
// and 1404 by 5500, so a row's position says nothing about its id. Both fields are plain
// constants, which lets the whole table be constexpr and be examined while compiling.
struct Entry {
    // The number callers ask for, so changing it in a row cuts off the code that uses the old one.
    // In the error block it is also arithmetic: error 1 gives 5599 + 1 = 5600, the out-of-memory
    // text, and error 14 gives 5613, the missing asset. Moving such a row attaches its message to
    // a different error. A gap is allowed and means there is no text: error 15 would need 5614,
    // which has no row. Ids are unique although texts may repeat, as 5513, 5531 and 5548 do.
    int id;
    // A string literal, so it lives as long as the program and must be neither freed nor written
    // to. Placeholders are a contract with the code that formats the text: 5617 takes two strings,
    // 7117 one whole number, and 7133 takes 22 strings in the order of its lines. Changing their
    // kind, number or order breaks that call without any error from the table. Literals split over
    // several source lines are joined with nothing between them, so the space at a break must be
    // written. The trailing spaces of texts like 5513 keep a detail appended to them apart.
    const char* text;
};

// Kept in increasing id order: the lookup is a binary search.
constexpr Entry kTable[] = {
    // The about box's lines.
    {1400, "Kovi 5"},
    {1401, "A pet of your own that lives on your desktop."},
    {1403, "Made by the Kovi team."},
    {1404, "Thank you for taking care of your Kovi."},
    {5500, "Kovi 5 Error"},
    {5501, "Sorry, Kovi 5 could not run because of the following error:  "},
    {5505, "Kovi 5 could not open the web page because of the following error:  "},
    {5506, "Error Opening Web Page"},
    {5510, "Name Tag In Use"},
    {5511, "No Kovi to Adopt!"},
    {5512, "Error During Import"},
    {5513, "Sorry:  "},
    {5515, "Please Choose Another Name"},
    {5516, "Kovi Photo"},
    {5521, "Restart Kovi Registry"},
    {5522, "Do you want to set every Kovi 5 setting back to the way it was when Kovi 5 was new? Your adopted "
           "Kovi stay as they are."},
    {5524, "Run Away Kovi"},
    {5525, "There was a system error while dealing with your runaway Kovi:  "},
    {5527, "Error Loading Adopted Kovi"},
    {5528, "Error while trying to load Adopted Kovi file:  "},
    {5530, "Error Accessing Breed File"},
    {5531, "Sorry:  "},
    {5532, "Change in Adopted Kovi Folder"},
    {5533, "The files in your Adopted Kovi folder were changed by another program.  "},
    {5536, "Can't Save Kovi"},
    {5537, "Can't Save Settings"},
    {5538, "Error Copying Kovi"},
    {5539, "Making a New Kovi"},
    {5540, "Please Note:  "},
    {5541, "Copy Adopted Kovi"},
    {5542, "Success:  "},
    {5543, "Program Performance Warning"},
    {5544, "Possible Poor Program Performance:  "},
    {5545, "Error Opening Kovi Publisher"},
    {5546, "Kovi Publisher could not be started because of the following error:  "},
    {5547, "Problem Spaying Kovi"},
    {5548, "Sorry:  "},
    {5549, "Error loading BMP"},
    {5551, "Error Opening Web Play Kit"},
    {5552, "The Web Play Kit could not be opened because of the following error:  "},
    {5554, "Some Kovi could not be imported:  "},
    {5555, "Name Tag In Use"},
    {5556, "Kovi Not Installed"},
    {5557, "Error Returning Kovi"},
    {5560, "Sound Error"},

    // Error message formats: entry 5599 + error number, formatted with the two detail texts.
    {5600, "Out Of Memory\n\r\n\rTrying to allocate %s bytes. This could be caused by lack of hard disk space."},
    {5601, "GDI Error / out of memory.\n\r\n\rWindows API = %s. This could be caused by lack of hard disk space."},
    {5602, "LockHandle() Failed. This may be caused by low memory or lack of hard disk space."},
    {5603, "Resource not found\n\r\n\rResource ID = %s. This may be caused by low memory or lack of hard disk space."},
    {5604, "Resource didn't load\n\r\n\rResource ID = %s. This may be caused by low memory or lack of hard disk "
           "space."},
    {5605, "File Not Found\n\r\n\rFile = %s.  This may be caused by low memory or lack of hard disk space."},
    {5606, "File Not Found\n\r\n\rFile = %s.  This may be caused by low memory or lack of hard disk space."},
    {5607, "Error Reading File\n\r\n\rFile = %s"},
    {5608, "Data Corruption\n\r\n\rFile = %s"},
    {5609, "Incompatible Version Number / Data Corruption\n\r\n\rFile = %s"},
    {5610, "An undefined error has occurred = %s.  This may be caused by low memory or lack of hard disk space."},
    {5611, "User Interruption"},
    {5612, "You cannot copy your Kovi file (%s) directly onto itself. Please try again, but change the destination "
           "name or directory."},
    {5613, "Asset not found\n\r\n\rAsset = %s.  This may be caused by low memory or lack of hard disk space."},
    {5615, "The sound system did not initialize. No sounds will be played."},
    {5616, "System error (%s) moving Kovi file to Returned Kovi folder. %s has not been returned."},
    {5617, "System error (%s) while trying to copy a Kovi. The Kovi named %s was not copied."},
    {5618, "Please put this Kovi away or use the other name tag to take out another Kovi."},
    {5619, "A Kovi needs to be out before you can adopt it.  Click the \"Pick A Pet\" button and select a breed.\n"
           "Then click the \"Adopt Now\" button when you have decided you want to adopt that Kovi."},
    {5620, "You do not appear to have a Web Browser installed. (No association with file type URL)"},
    {5621, "There was not enough memory or system resources to launch Web Browser."},
    {5622, "The requested URL file (%s) was not found. Something went wrong with the installation of Kovi, or the "
           "file was removed."},
    {5623, "The URL web link could not launch your Web Browser. Something may be wrong with your Browser's "
           "installation."},
    {5625, "The Display Properties dialog is already open. Please select the Screen Saver Tab and then select the "
           "Kovi screen saver."},
    {5626, "The file you selected ([string]) is not at least 8-Bit. Only 8-Bit (minimum) .BMP files can be used as "
           "Wallpaper in Kovi 5.  Please choose another.\n"},
    {5627, "You need to choose a name that has at least one character."},
    {5628, "You have already given that name to one of your Kovi. Please choose another."},
    {5629, "You don't have enough memory to take a picture.  Try quitting other applications to free up memory."},
    {5630, "A Windows error (%s) occurred while saving your picture.  Please verify you have enough hard disk space "
           "available."},
    {5631, "There are no Kovi out to photograph. Please bring one out before you start taking pictures."},
    {5632, "You cannot Auto Save more than %s Kovi 5 photos.  Please delete some to make more room."},
    {5633, "Windows error number %s while building menu. Could not build menu of Kovi names."},
    {5634, "You must have your system set to 256 or more colors to run Kovi 5."},
    {5635, "Bad Frame #\n\r\n\rFrame = %s.  This may be caused by low memory or lack of hard disk space."},
    {5636, "You must have at least one Kovi adopted before you can go to the playpen."},
    {5637, "You cannot take photographs here. Please return to the Playpen or other Area for your photo sessions."},
    {5638, "The files needed to make a \"%s 3 Adoption Kit\" are missing from your disk.\n\r\n\rYou can get the kit "
           "again from your Kovi 5 installation disc, or download it from the Kovi web site."},
    {5639, "System Error (%s) %s was not put in the Runaway Kovi folder."},
    {5640, "Some Ruvo 5 files are missing, running as Mauk 5 only.\n\r\n\rFile = %s"},
    {5641, "Some Mauk 5 files are missing, running as Ruvo 5 only.\n\r\n\rFile = %s"},
    {5643, "Required Audio Compression Manager PCM converter not installed.\nTo install:\n -- Go to Control Panel\n"
           " -- Add/Remove Programs\n -- Multimedia\n -- Details\n -- Make sure the Audio Compression check box is "
           "checked.\n\n -- Click OK.\n -- Restart Kovi 5."},
    {5644, "%s) is needed to bring %s out to play. It came with your original Kovi 5 product, so you may be able to "
           "fix this problem by re-installing. Re-installing will not affect any of your adopted Kovi."},
    {5645, "%s) is needed to bring %s out to play. It was added to Kovi after your original installation (probably "
           "downloaded from the Internet), so you may be able to fix this problem by downloading it again. "
           "Re-installing this breed will not affect any of your adopted Kovi."},
    {5646, "Kovi are stored in files in the Adopted Kovi folder, but they are alive in your computer when Kovi is "
           "running. To protect your Kovi, Kovi 5 will correct changes to these files automatically."},
    {5647, "The required Audio Compression Manager PCM converter is not installed.\n\nTo install it, look at the "
           "Add\\Remove Programs Properties Dialog box now open.\n-- Scroll down until you see 'Multimedia'\n-- Then "
           "click the 'Details' button\n-- Make sure the Audio Compression check box is checked.\n-- Click OK\n-- "
           "Click OK again and follow any (reasonable) instructions that come up.\n-- Restart Kovi 5.\n\nOr you can "
           "just cancel this box and continue without sounds if you like."},
    {5648, "There has been a rather unusual error while checking your system's ablity to decompress the Kovi sound "
           "files.  Since we were not expecting this particular error, all we can offer you is the option to "
           "continue without sounds.\n\n\nError code (%s)."},
    {5649, "You seem to have an 8-bit sound card.  Sound quality will probably be sub-optimal."},
    {5650, "Can't save %s to disk.  You may need more space on your hard disk."},
    {5651, "You are about to create a new Kovi named %s by copying your Kovi named %s into the Adopted Kovi folder. "
           "Is this what you want to do?"},
    {5652, "The Kovi executable file has been renamed to \n\r%s\n\rThe Kovi program MUST be named 'kovi5' in "
           "order to run correctly. Please rename the program to 'kovi5'."},
    {5654, "You have successfully copied your Kovi.  You can drag this file into the Adopted Kovi folder on another "
           "computer to play with it there if that computer has %s already installed."},
    {5656, "To play with this %s, %s has to be installed on this computer. Your Kovi stays safe in its file until "
           "then; the Help menu tells you how to get it."},
    {5657, "Playing with two Mothers with dependent children at the same time may cause poor performance on your "
           "computer. If the Kovi seem to be moving too slowly, try putting one away."},
    {5658, "You are attempting to spay a pregnant Kovi. Since this would have a very bad effect on both the Mother "
           "and the embryo, it is not allowed at this time. If you do not want your Kovi to have any more children "
           "after this one, you may spay her after she delivers her baby."},
    {5659, "You are attempting to %s a Kovi that has already had this operation. You cannot %s the same Kovi more "
           "than once."},
    {5660, "You must select a sex for your Kovi (Male, Female, or Don't Know) before it can be imported."},
    {5661, "The Kovi 5 Web Play Kit does not seem to have been installed or cannot be found. You may be able to fix "
           "this by re-installing Kovi 5."},
    {5662, "You can not use the file %s because it is not a 256 color (8 bit) bitmap."},
    {5663, "You can not use the file %s because it is RLE compressed.  Please save as uncompressed 8 bit bitmap."},
    {5664, "You can not use the file %s because it is not a valid BMP bitmap"},
    {5665, "The BMP file %s is not 100 pixels x 70 pixels.  It will be scaled to fit in the picture frame"},
    {5666, "The screen area available to Kovi 5 (the screen minus the Task Bar and any Tool Bars) is smaller than "
           "the desirable minimum. To allow Kovi 5 to run better, it is suggested that you reduce the space used by "
           "the task bar and remove any tool bars that you are currently using, or, if possible, switch to a higher "
           "screen resolution."},
    {5667, "You have tried to import one or more Kovi from Kovi II (by placing them in the Adopted Kovi folder) "
           "which could not be imported because they use breed files (.CAT or .DOG) that are not installed. Either "
           "the breed files were deleted (you can fix this by re-installing Kovi 5) or they were not created by "
           "Quenmarsh. The file(s) has been moved to the folder \"\\Kovi Missing Breedz\"."},
    {5668, "You have tried to import one or more Kovi from Kovi II (by placing them in the Adopted Kovi folder) "
           "which could not be imported because they are damaged. These Kovi files have been placed in the folder "
           "\"\\Invalid Kovi II Kovi\"."},
    {5669, "Your Kovi named %s has one or more ancestors that were a breed that is missing from your system (or "
           "damamged). The missing Breed file(s) are %s. You cannot play with this Kovi until you have installed all "
           "of these Breed files."},
    {5670, "There are Kovi out to photograph but they are all behind the door or hidden inside something. At least "
           "one Kovi must be not hidden before you start taking pictures."},
    {5671, "When in Desktop mode, Kovi 5 cannot accept a change in the screen resolution. Kovi 5 will now exit. It "
           "will work correctly with your new settings when you restart Kovi 5."},
    {5672, "While you were in the process of returning your Kovi, %s came out to the Kovi door. You cannot return a "
           "Kovi while it is out. Put your Kovi away and try again."},
    {5673, "There is only %sK of free space left on the disk where you want to save your picture, so it was not "
           "saved. Please make some room on that disk or save the picture somewhere else."},
    {5679, "There is only %sk bytes left on the disk on which you are trying to save your photo. Using up more space "
           "could cause problems with your system. Please save to a different disk drive."},
    {5680, "Your settings cannot be saved, so the changes you make to them will be lost when Kovi 5 ends.\n\r\n\r"
           "%s"},
    {5681, "Can't save %s to disk.\n\r\n\r%s"},
    {5682, "%s is not part of this version of Kovi 5."},
    {5689, "The name %s. A Kovi's name is also the name of its file, so it can hold up to 40 letters, digits and "
           "spaces, but not \\ / : * ? < > | \" & or control characters, and it cannot start with a dot or a space "
           "or end with a dot."},

    {7001, "%s the %s"},
    {7002, "Logo"},
    {7006, "Do you want to save this photo?\n  It will take %dK of disk space."},
    {7103, "Import Error"},
    {7104, "The file:  '%s' is not a valid Ruvo 1.0 file. You probably have not adopted any Ruvo in the Ruvo 1.0 "
           "program."},
    {7105, "The file:  '%s' is not a valid Mauk 1.0 file."},
    {7110, "Nothing Found"},
    {7111, "Kovi 5 did not find any Kovi from Ruvo 1.0 on this computer.  Would you like to try searching yourself?"},
    {7112, "Kovi 5 did not find any Kovi from Mauk 1.0 on this computer.  Would you like to try searching yourself?"},
    {7114, "You must put away all Kovi before importing any previous Ruvo."},
    {7115, "You must put away all Kovi before importing any previous Mauk."},
    {7116, "Put Kovi Away"},
    {7117, "Wow. You're interested in adopting even more Kovi. You already have a whole bunch of Kovi - %d of them."},
    {7118, "Your pet named \"%s\" has illegal characters in its name.  It has been renamed to \"%s\"."},
    {7119, "Illegal Name"},
    // The pet profile's information: owner, breed, gender, adopted or born with the date, age, spayed or
    // neutered, the match code, pregnant (both parts empty when it does not apply), the certificate, and won and
    // played of each game in the record's order.
    {7133, "Owner:\t%s\r\nBreed:\t%s\r\nGender:\t%s\r\n%s\t%s\r\nAge:\t%s\r\n%s:\t%s\r\nMatchStatus:\t%s\r\n"
           "%s\t%s\r\nHappy Pet Certificate Earned:\t%s\r\nGames won of played:\r\nObstacle Course:\t%s of %s\r\n"
           "Memory Tiles:\t%s of %s\r\nRock, Paper, Scissors:\t%s of %s\r\nTic-Tac-Toe:\t%s of %s\r\n"
           "Scarab Hunt:\t%s of %s\r\n"},
    {7140, "Female"},
    {7141, "Male"},
    {7157, "Newborn Infant Puppy Adult"},
    {7158, "Newborn Infant Kitten Adult"},
    {7163, "You must put away all Kovi before importing any previous Kovi."},
    {7166, "Kovi 5 did not find any Kovi from Kovi II on this computer.  Would you like to try searching yourself?"},
    {7167, "The file:  '%s' is not a valid Kovi II file."},
    {7168, "You are trying to import a %s pet file, but you are running %s.\nSince that Kovi won't work in this "
           "program, it will be skipped."},
    {7169, "Import %s II..."},
    {7170, "unknown"},
    {7173, "Mixed Breed"},
    {7174, "You cannot import the file '%s' because you do not have the breed file (.CAT or .DOG file) that matches "
           "this Kovi. Either one of the breed files that comes with Kovi 5 has been deleted (you can fix this by "
           "re-installing), or this Kovi file was adopted from a modified breed file."},
    {7176, "More "},
    {7178, "Kovi 5 did not find any Kovi from Kovi 3 on this computer.  Would you like to try searching yourself?"},
    {7179, "The file:  '%s' is not a valid Kovi 3 file."},
    {7180, "There are no Custom Scenes"},
    {7852, "\\Resource\\Online\\tlvnews.url"},
    {7853, "\\Resource\\Online\\tlvadopt.url"},
    {7854, "\\Resource\\Online\\tlvtoys.url"},
    {7855, "\\Resource\\Online\\tlvkovi.url"},
    {7859, "\\publisher.exe"},
    {8355, "Postcards are limited to 432 by 306 pixels or less"},
    {8361, "A pet is required to play the game."},
    {8362, "You can only have one pet out to play a game, including hosts."},
    {8375, "Do you really want to quit the game?"},
    {8376, "Kovi 5 needs a screen of at least 1024 x 768 pixels. Please choose a larger screen and start Kovi 5 "
           "again."},
    {8377, "Only one mother and her babies allowed in the Nursery at a time. To select another mother you must exit "
           "the Nursery and select the mother from any another play scene to return to the Nursery."},
};

// Compares each row with the one before it and fails on the first pair that does not rise. It is
// constexpr so that the assertion below can run it during compilation, which also requires kTable
// to be constexpr and defined above it. Equal ids fail as well as falling ones, so a single pass
// covers both sorting and uniqueness.
constexpr bool IdsStrictlyIncrease()
{
    // Starts at 1 because each step looks back at row i - 1; from 0 the unsigned index would wrap
    // round to a huge value. For a new id 5514 the row has to go between 5513 and 5515, where both
    // pairs rise. Added at the end instead, it would follow 8377, and 8377 >= 5514 would make the
    // check fail.
    for (size_t i = 1; i < std::size(kTable); ++i)
        if (kTable[i - 1].id >= kTable[i].id) return false;
    // Reached only when each neighbouring pair rises. Comparing neighbours is enough, since the
    // order carries over from pair to pair: if 5510 < 5511 and 5511 < 5512, then 5510 < 5512 too.
    // No two rows, however far apart, can then share an id.
    return true;
}
// Stops the build on a misplaced or repeated id, because the lookup itself could not notice one.
// In an unsorted table the binary search may discard the half that holds the wanted row, and an
// existing text would be reported as absent. With a repeated id the search would settle on the
// first of the two rows, and the text of the second could never be reached. A failure here is
// cured by moving or renumbering the row, not by relaxing the comparison.
static_assert(IdsStrictlyIncrease(), "string table ids must be unique and in increasing order");

} // namespace

// Gives the stored text itself, not a copy, or null when no row has this id. Any int may be
// passed, including zero and negative numbers, which lie below the first id and simply find
// nothing. The caller has to test for null before formatting the result or building a std::string
// from it, since neither accepts a null pointer. The function reads only constant data and keeps
// no state between calls, so calls from several threads do not disturb each other.
const char* KoviStringTableLookup(int id)
{
    // Finds the first row whose id is not below the wanted one, halving the remaining range at
    // each step. The comparison takes the row first and the bare number second because lower_bound
    // calls it in that order, which also saves building an Entry just to search for it. It must
    // stay a strict "less than": with <=, the search would step past an exact match and land on
    // the following row. Asked for 5613, it stops on that row; asked for 5614, it stops on 5615;
    // asked for 9000, it runs to the end.
    auto it = std::lower_bound(std::begin(kTable), std::end(kTable), id,
                               [](const Entry& e, int key) { return e.id < key; });
    // The search yields a place, not a proven match, so two tests follow. The end test must come
    // first, because an id above 8377 leaves the iterator past the last row, where it may not be
    // read. The equality test then rejects gaps: for 5614 the row found has id 5615, so the answer
    // is null rather than the sound system message of its neighbour. An id below 1400 lands on the
    // first row and is rejected in the same way.
    return it != std::end(kTable) && it->id == id ? it->text : nullptr;
}
