// The pet boxes as they look, each opened by its opener on adopted pets the content tool made: renaming,
// returning, spaying, running away, and the program's own boxes (about, the web-page question, the owner's name).
#include "Kovi/heredity/PetFixtures.h"
#include "Kovi/shell/ShellFixture.h"

#include "Kovi/dialogs/BirthDialogs.h"
#include "Kovi/dialogs/NoticeDialogs.h"
#include "Kovi/dialogs/PetManageDialogs.h"
#include "Kovi/dialogs/RenameDialog.h"
#include "Kovi/dialogs/Wintrfce.h"
#include "Support/GoldenPicture.h"

using namespace pet_test;

namespace shelltest {
namespace {

class PetBoxesPictureTest : public ShellTest {
protected:
    void TearDown() override
    {
        KoviInfo::DeallocateKoviInfoArray();
        ShellTest::TearDown();
    }
    fs::path Adopted() const { return m_temp / "user" / "Adopted Kovi"; }
    static int IndexOf(const char* name)
    {
        for (int i = 0; i < KoviInfo::s_AdoptedPetLoadInfo.GetCount(); ++i)
            if (std::strcmp(KoviInfo::s_AdoptedPetLoadInfo[i].name, name) == 0) return i;
        return -1;
    }
    void Step(int box, XBoxStep::Action action, int control)
    {
        XBoxStep step;
        step.templateId = box, step.action = action, step.controlId = control;
        m_script.AddStep(step);
    }
};

TEST_F(PetBoxesPictureTest, ThePetBoxesLookAsTheirGoldenPictures)
{
    fs::create_directories(Adopted());
    int seed = 1;
    for (const char* name : {"Rex", "Pip", "Dot"}) {
        const std::vector<std::string> args = {KOVI_CONTENT_TOOL, "pet", "make", "adult",
                                               (Adopted() / (std::string(name) + ".pet")).string(), "--seed",
                                               std::to_string(seed++), "--name", name};
        ASSERT_EQ(testfiles::RunProgram(args), 0) << name;
    }
    std::snprintf(Get_ShlGlobals()->mLastUserName, sizeof Get_ShlGlobals()->mLastUserName, "Ada");
    StartAndRunClock();
    m_script.Shown().clear();
    const int rex = IndexOf("Rex"), pip = IndexOf("Pip"), dot = IndexOf("Dot");
    ASSERT_TRUE(rex >= 0 && pip >= 0 && dot >= 0);

    // Boxes that paint their portraits or pictures themselves are not compared: a box drawn away from a window
    // shows its controls only.
    struct Box {
        int templateId;
        const char* golden;
    };
    std::vector<Box> boxes;
    m_script.KeepPictures(true);
    // Each box is closed as by its close box unless a step answers it first.
    DoPetProfileDialog(rex);
    boxes.push_back({183, nullptr});
    DoRenamePetDialog(pip);
    boxes.push_back({160, "rename_box.png"});
    Step(161, XBoxStep::Action::kPress, 1);
    DoReturnPetDialog(dot);
    boxes.push_back({161, "return_box.png"});
    boxes.push_back({162, "return_confirm_box.png"});
    Step(184, XBoxStep::Action::kPress, 1);
    DoSpayPetDialog(rex);
    boxes.push_back({184, nullptr});
    boxes.push_back({185, "spay_confirm_box.png"});
    CDlgGlobals* dlg = Get_DlgGlobals();
    dlg->mDialogPets[0] = rex;
    dlg->mDialogPets[1] = pip;
    dlg->mDialogPets[2] = dot;
    DoBirthDialog(0);
    boxes.push_back({188, nullptr});
    DoPerfectHappinessDialog(pip);
    boxes.push_back({235, nullptr});
    DoGeneralDialog();
    boxes.push_back({128, nullptr});
    DoAboutDialog();
    boxes.push_back({129, "about_box.png"});
    GetWebConfirmationDialog();
    boxes.push_back({175, "web_question_box.png"});
    Get_ShlGlobals()->mLastUserName[0] = '\0';
    DoGetUserNameIfNeededDialog();
    boxes.push_back({189, "user_name_box.png"});
    // The runaway notice, last: the pet's file goes away.
    KoviInfo& record = *KoviInfo::s_AdoptedPetKoviInfo[dot];
    record.header[KoviInfoPOD::kRunawayThreshold] = 80;
    record.biorhythms[KoviInfoPOD::kNeglect].SetVal(90);
    for (auto& young : record.offspring) young.reset();
    record.readoptCount = 0;
    EXPECT_FALSE(ThisPetIsStillHere(KoviInfo::s_AdoptedPetLoadInfo[dot].id));
    boxes.push_back({180, "runaway_box.png"});
    m_script.KeepPictures(false);
    EXPECT_TRUE(m_script.Failure().empty()) << m_script.Failure();

    std::string shown;
    for (const XDialogRecord& r : m_script.Shown()) shown += std::to_string(r.templateId) + " " + r.title + "\n";
    ASSERT_EQ(m_script.Shown().size(), boxes.size()) << shown;
    for (size_t i = 0; i < boxes.size(); ++i) {
        SCOPED_TRACE(boxes[i].templateId);
        const XDialogRecord& r = m_script.Shown()[i];
        EXPECT_EQ(r.templateId, boxes[i].templateId);
        if (!boxes[i].golden) continue;
        ASSERT_TRUE(r.picture);
        palettepng::ExpectGolden(std::string(KOVI_TEST_FIXTURES) + "/Kovi/golden/" + boxes[i].golden,
                                 palettepng::Capture(*r.picture));
    }
}

} // namespace
} // namespace shelltest
