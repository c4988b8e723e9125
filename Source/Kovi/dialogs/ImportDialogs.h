// The boxes of the import of earlier editions' pets: how to look, the wait while searching, each pet found
// (with its gender), another name for a pet whose name is taken, and the gender of a converted Kovi II pet.
#pragma once
#include "Engine/ui/XDialog.h"

#include <atomic>
#include <memory>
#include <string>

// What the import box answers.
enum EImportWay { eImportSearchAndAsk = 0, eImportSearchAll = 1, eImportPick = 2, eImportCancelled = 3 };
int DoImportChoiceDialog(int type);

// A pet of the first editions or of Kovi II found: 6 a male, 7 a female, 2 left out (also when no box shows).
int DoImportConfirmGenderDialog(const std::string& name, int age, int type);
// A pet of the third edition found: true to import it.
bool DoImportConfirmDialog(const std::string& name, const std::string& breed);
// The name of an imported pet is taken: the user gives another, which passes the name check; false leaves the
// pet out. `name` holds the taken name, then the new one; `offered` is first shown in the edit.
bool DoImportRenameDialog(std::string& name, const std::string& offered);
// The gender of a pet converted from Kovi II: 6 a male, 7 a female ("Don't Know" draws one); 0 when no box
// could show.
// `nested` runs it from inside another box.
int DoImportGenderDialog(const std::string& name, bool dog, bool nested = false);
// An adopted pet still marked as brought in without a gender is asked for it once: the answer sets its record's
// and its family-tree node's gender and the marks go.
void AskGenderOfImportedPet(int index, bool nested);

// The wait box of a search, beside the running program: the folder searched and Cancel.
class ImportWaitBox {
public:
    explicit ImportWaitBox(int type);
    ~ImportWaitBox();
    ImportWaitBox(const ImportWaitBox&) = delete;
    ImportWaitBox& operator=(const ImportWaitBox&) = delete;

    void ShowFolder(const std::string& folder);
    // Hands the box what waits for it (its Cancel among them).
    void Pump();
    bool Cancelled() const { return mCancelled; }
    // The box, null when it could not be made.
    XDialog* Box() const { return mBox.get(); }

private:
    std::unique_ptr<XDialog> mBox;
    std::string mShown;
    bool mCancelled = false;
};

// The edition named by an import type: "Ruvo 1.0", "Mauk 1.0", "Kovi II" or "Kovi 3".
const char* ImportEditionName(int type);
