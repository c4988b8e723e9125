/*
 * Helpers shared by the pet boxes: they fetch and fill texts, look up adopted pets by index, and
 * run boxes and end them on an answer. The lookups take a bad index and return an empty or false
 * value, so callers can pass one on without testing it first.
 */
#include "Kovi/dialogs/PetBoxSupport.h"

#include "Engine/core/KoviStrings.h"
#include "Engine/files/XPlatGlobals.h"
#include "Kovi/dialogs/DialogProtocol.h"
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/shell/WarnErr.h"
#include "Engine/ui/XMessageBox.h"
#include "Kovi/world/Oberon.h"

#include <cstring>

namespace petbox {

std::string Text(int id, const char* fallback)
{
    const char* t = KoviStringTableLookup(id);
    return t ? t : fallback;
}

std::string Format(const std::string& format, std::initializer_list<const char*> args)
{
    char out[1024];
    // A text that cannot be filled into the 1024 bytes comes back as the bare format, placeholders
    // and all, rather than cut or empty.
    if (!FormatTableText(format.c_str(), args, out, sizeof out)) return format;
    return out;
}

std::string PetName(int index)
{
    if (index < 0 || index >= KoviInfo::s_AdoptedPetLoadInfo.GetCount()) return {};
    const LoadInfo& info = KoviInfo::s_AdoptedPetLoadInfo[index];
    return std::string(info.name, strnlen(info.name, sizeof info.name));
}

std::string BreedText(int index)
{
    const char* breed = KoviInfo::GetBreedText(index);
    return breed ? breed : "";
}

// False also stands for a bad index or a missing record, so it does not prove that the pet is
// male.
bool IsFemale(int index)
{
    if (index < 0 || index >= KoviInfo::s_AdoptedPetKoviInfo.GetCount()) return false;
    const KoviInfo* record = KoviInfo::s_AdoptedPetKoviInfo[index].get();
    return record && record->isFemale != 0;
}

int RunGuarded(int templateId, XDialogProc procedure, intptr_t param)
{
    return RunKoviDialog(templateId, std::move(procedure), param);
}

int RunNested(int templateId, XDialogProc procedure, intptr_t param)
{
    XDialogTemplate layout;
    if (!FindDialogTemplate(templateId, layout)) return XDialog::kNoResult;
    CShlGlobals* shl = Get_ShlGlobals();
    // The count is raised while the box is up and lowered afterwards, so boxes that test it hold
    // back meanwhile. The early return above comes before the raise and leaves the count balanced.
    if (shl) ++shl->mModalBoxCount;
    const int result =
        XDialog::RunModal(layout, std::move(procedure), shl ? shl->mHwndCurrent : platform::kNoWindow, param);
    if (shl) --shl->mModalBoxCount;
    return result;
}

bool EndOnAnswer(XDialog& d, XDialogEvent e, int id)
{
    if (e == XDialogEvent::kClose || (e == XDialogEvent::kCommand && (id == 2 || id == kIdNo))) {
        CleanEndDialog(d, 2);
        return true;
    }
    if (e == XDialogEvent::kCommand && (id == 1 || id == kIdYes)) {
        CleanEndDialog(d, 1);
        return true;
    }
    return false;
}

bool PetIsOnStage(int16_t sessionId)
{
    // Sprites that are not pets come out of the cast as null and are passed over.
    for (VrelSprite* sprite : g_Oberon.GetAllSprites())
        if (auto* pet = dynamic_cast<PetSprite*>(sprite); pet && pet->GetSessionID() == sessionId) return true;
    return false;
}

} // namespace petbox
