#include "Kovi/heredity/KoviInfo.h"

tlvector<XTSmartPtr<KoviInfo>> KoviInfo::s_AdoptedPetKoviInfo;
tlvector<LoadInfo> KoviInfo::s_AdoptedPetLoadInfo;

KoviInfo::~KoviInfo() = default;

// The pet files are not read yet: the list stays as it is.
void KoviInfo::LoadAdoptedPets() {}

// Nothing is loaded, so nothing needs saving or converting yet.
void KoviInfo::SaveAdoptedPets() {}

void KoviInfo::FixUpVersionIIKovi(bool) {}
