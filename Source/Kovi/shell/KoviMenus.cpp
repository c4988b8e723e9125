/*
 * Builds the program's menus in code and holds its shortcut table, both picked by resource number.
 * LoadKoviMenu creates a bar, hangs the popups on it and answers the bar's handle, which callers
 * turn back into a menu with XMenu::Find. LayerServices.cpp installs it as XMenu's loader, and
 * KoviMenuBar calls it directly to learn the Goto caption. An '&' in a caption marks the letter
 * that works as its mnemonic.
 */
#include "Kovi/shell/KoviMenus.h"

#include "Engine/ui/XMenu.h"
#include "Kovi/shell/KoviApp.h"

namespace {

// The scenes come as a bar holding one popup, so the caption is item 0 of the answered handle;
// KoviMenuBar reads its title text there.
uint32_t LoadGotoMenu()
{
    const uint32_t handle = XMenu::Create();
    XMenu& bar = *XMenu::Find(handle);
    XMenu& go = *XMenu::Find(bar.AppendPopup("&Goto"));
    go.AppendItem(IDM_GOTO_FIRST, "Adoption Center");
    go.AppendSeparator();
    go.AppendSeparator();
    go.AppendSeparator();
    go.AppendItem(IDM_GOTO_EDITOR, "Editor");
    go.AppendItem(IDM_GOTO_CUSTOM, "Custom Scenes");
    go.AppendSeparator();
    go.AppendItem(IDM_GOTO_LAST, "Desktop");
    go.AppendSeparator();
    go.AppendItem(IDM_POPUP_WEBSITE, "Kovi On The Web");
    go.AppendItem(IDM_POPUP_PUBLISHER, "Kovi Publisher");
    go.AppendSeparator();
    go.AppendItem(IDM_POPUP_EXIT, "Exit");
    return handle;
}

} // namespace

uint32_t LoadKoviMenu(int resource)
{
    if (resource == kGotoMenuResource) return LoadGotoMenu();
    if (resource != kMainMenuResource) return 0;
    const uint32_t handle = XMenu::Create();
    XMenu& bar = *XMenu::Find(handle);

    // The popups need different mnemonics, as KoviMenuBar opens the first title whose letter
    // matches: F, O, W and H here, with G for Goto.
    XMenu& file = *XMenu::Find(bar.AppendPopup("&File"));
    file.AppendItem(IDM_FILE_ACTIVATESSV, "&Activate Screen Saver Now");
    XMenu& import = *XMenu::Find(file.AppendPopup("Import From"));
    import.AppendItem(IDM_IMPORT_RUVO1, "Ruvo 1.0...");
    import.AppendItem(IDM_IMPORT_MAUK1, "Mauk 1.0...");
    import.AppendItem(IDM_IMPORT_KOVI2, "Kovi II...");
    import.AppendItem(IDM_IMPORT_KOVI3, "Kovi 3...");
    file.AppendItem(IDM_FILE_SKINS, "Select Skinz...");
    file.AppendItem(IDM_FILE_EXIT, "E&xit");

    XMenu& options = *XMenu::Find(bar.AppendPopup("&Options"));
    options.AppendItem(IDM_OPTIONS_GENERAL, "&General Options...");
    options.AppendItem(IDM_OPTIONS_SCREENSAVER, "&Screen Saver Options...");
    options.AppendSeparator();
    options.AppendItem(IDM_OPTIONS_CLEANUP, "&Cleanup");
    // The counter's own button, from the keyboard too; usable only at the counter.
    options.AppendSeparator();
    options.AppendItem(IDM_OPTIONS_ADOPTNOW, "&Adopt Now");

    XMenu& web = *XMenu::Find(bar.AppendPopup("&Web"));
    web.AppendItem(IDM_WEB_PUBLISHER, "Go To Kovi &Publisher");
    web.AppendItem(IDM_WEB_FUNPACK, "Go To Web &Fun Pack");
    web.AppendItem(IDM_WEB_SITE, "Go To The Kovi &Web Site");

    // KoviMenuBar looks for the shown text "Help" to put the Goto title before it; under another
    // caption Goto would come last.
    XMenu& help = *XMenu::Find(bar.AppendPopup("&Help"));
    help.AppendItem(IDM_HELP_HELP, "&Help...");
    help.AppendSeparator();
    help.AppendItem(IDM_HELP_STARTUP, "&Startup Screens...");
    help.AppendSeparator();
    help.AppendItem(IDM_HELP_ABOUTAREA, "About A&rea...");
    help.AppendItem(IDM_HELP_ABOUT, "&About...");
    return handle;
}

std::span<const KoviAccelerator> LoadKoviAccelerators(int resource)
{
    // The menus list no shortcut keys of their own: F1 opens the help, as users expect of a Help menu.
    static constexpr KoviAccelerator kMainKeys[] = {
        {platform::kKeyF1, false, false, false, IDM_HELP_HELP},
    };
    // The table is static, so the span still points at live entries after the return.
    if (resource == kAcceleratorResource) return kMainKeys;
    return {};
}
