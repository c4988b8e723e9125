// The game's answers to what the layers below ask of it: message boxes for the engine, the catalogue for
// module factories, session ids for new records, the content the settings load, the scene script sprites
// stand in, and the menus by number. Installed as the
// program (or a test) starts, before anything below can ask.
#include "Engine/core/XUserMessages.h"
#include "Engine/files/xdownload.h"
#include "Engine/files/XPlatGlobals.h"
#include "Engine/ui/XMenu.h"
#include "Kovi/dialogs/Wintrfce.h"
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/shell/KoviMenus.h"
#include "Kovi/shell/WarnErr.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/DownloadInfo.h"
#include "Kovi/world/KoviIconsAndText.h"
#include "Kovi/world/Match.h"
#include "Kovi/world/Oberon.h"
#include "Kovi/world/VrelSprite.h"
#include "Model/script/ScriptScene.h"

namespace {

class ShellMessages final : public XUserMessages {
public:
    int ErrorMessageStr(ErrorType error, const char* text, int titleId, int textId, uint32_t style,
                        bool clear) override
    {
        return WarnErr::ErrorMessageStr(error, text, titleId, textId, style, clear);
    }
    int WarningMessageWithShutoff(ErrorType error, int titleId, int textId, bool* show, uint32_t style) override
    {
        return WarnErr::WarningMessageWithShutoff(error, titleId, textId, show, style, nullptr, nullptr, 0);
    }
    int StringMessageBox(uint32_t owner, int stringId, const char* title, unsigned style) override
    {
        return DoStringMessageBox(owner, stringId, title, style);
    }
};

class GameContent final : public XGameContent {
public:
    void LoadIconsAndTexts() override
    {
        KoviIcons::s_Self.Init();
        KoviText::s_Self.Init();
    }
    void LoadCatalogue() override { DownloadInfo::LoadAll(); }
    void LoadAdoptedPets() override { KoviInfo::LoadAdoptedPets(); }
    int ListPetsLeftOut(int16_t* ids, int max) override
    {
        tlvector<VrelSprite*> pets;
        KoviMatch().ScreenList(g_Oberon.GetAllSprites(), pets, false);
        int count = 0;
        // With more pets out than fit, the first ones in the world's order are kept.
        for (VrelSprite* sprite : pets) {
            const PetSprite* pet = dynamic_cast<const PetSprite*>(sprite);
            if (!pet || pet->GetIsDependent() || pet->GetIsBehindPetDoor()) continue;
            if (count < max) ids[count++] = pet->GetSessionID();
        }
        return count;
    }
    int CountAdoptedPetsPresent() override
    {
        int count = 0;
        for (const XTSmartPtr<KoviInfo>& record : KoviInfo::s_AdoptedPetKoviInfo)
            if (record && !record->GetIsDependent() && record->GetIsPresent()) ++count;
        return count;
    }
};

LoadInfo const* FindInCatalogue(ELoadType type, char const* moduleName, int item)
{
    return DownloadInfo::FindLoadInfo(type, DownloadInfo::_MatchByDLL(moduleName, item));
}

ScriptScene* CurrentScene() { return g_Oberon.GetCurrentArea(); }

struct Installer {
    Installer()
    {
        static ShellMessages messages;
        static GameContent content;
        XUserMessages::Install(&messages);
        XGameContent::Install(&content);
        XDownload::SetCatalogueLookup(FindInCatalogue);
        ScriptScene::SetCurrentSource(CurrentScene);
        LoadInfo::SetSessionIDSource(GetNewSessionID);
        XMenu::InstallLoader(LoadKoviMenu);
        LoadInfo::SetDisplayNameSource(DownloadInfo::GetDisplayName);
    }
} theInstaller;

} // namespace
