// "Select a Picture": the picture chooser of a picture frame, run after the frame that asked for it.
#include "Engine/files/XPlatGlobals.h"
#include "Engine/ui/XFileChooser.h"
#include "Kovi/dialogs/DialogProtocol.h"
#include "Kovi/dialogs/Wintrfce.h"
#include "Kovi/toys/Sprite_Pict.h"
#include "Kovi/world/Oberon.h"
#include "Platform/PathResolver.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>

namespace fs = std::filesystem;

namespace {

// Where the chooser opened last; empty before the first choice.
fs::path& LastFolder()
{
    static fs::path folder;
    return folder;
}

// The request carries the frame as it was when the frame asked: it may have gone since.
bool StillInTheWorld(const VrelSprite* sprite)
{
    const tlvector<VrelSprite*>& all = g_Oberon.GetAllSprites();
    return std::find(all.begin(), all.end(), sprite) != all.end();
}

} // namespace

void DoLoadPictureDialog(VrelSprite* pictureFrame)
{
    const CShlGlobals* shl = Get_ShlGlobals();
    if (!shl || shl->mModalBoxCount != 0 || !pictureFrame || !StillInTheWorld(pictureFrame)) return;
    auto* frame = dynamic_cast<Sprite_Pict*>(pictureFrame);
    if (!frame) return;
    XTSmartPtr<VrelSprite> kept(frame);
    XFileChooserOptions options;
    options.title = "Select a Picture";
    const char* home = std::getenv("HOME");
    options.root = home && *home ? fs::path(home) : platform::ThePathResolver().UserRoot();
    options.folder = LastFolder().empty() ? platform::ThePathResolver().UserRoot() : LastFolder();
    options.extensions = {".bmp"};
    options.name = frame->GetChosenFrom().filename().string();
    BeginModalUI();
    const std::optional<fs::path> chosen = XChooseFile(options);
    EndModalUI();
    if (!chosen) return;
    LastFolder() = chosen->parent_path();
    if (auto* still = dynamic_cast<Sprite_Pict*>(kept.get())) still->LoadPicture(chosen->c_str(), true);
}
