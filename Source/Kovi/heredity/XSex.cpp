#include "Kovi/heredity/XSex.h"

#include "Kovi/heredity/XPhenotype.h"
#include "Model/balls/XGlomz.h"
#include "Model/description/Zavev.h"
#include "Model/description/ZavevCache.h"

// Until the body-part mixer is built, the child takes the bodies of its primary ancestor.
void DoLnzMate(Zavev& adult, Zavev& young, XPhenotype& phenotype, XGlomz* model)
{
    const XPhenotype::AncestorList& list = phenotype.GetAncestorList();
    const int primary = phenotype.traits[kTraitPrimary];
    if (primary < 0 || primary >= list.GetCount()) return;
    const Zavev& from = list[primary];
    adult.SetLibraryList(from.GetLibraryList());
    adult.LoadZavevFile(from.GetFileName(), model, from.GetRandSeed());
    young.SetLibraryList(from.GetLibraryList());
    char file[ZavevCache::kNameSize];
    if (adult.GetKittenLnzFileName(file, sizeof file)) young.LoadZavevFile(file, model, adult.GetRandSeed());
}
