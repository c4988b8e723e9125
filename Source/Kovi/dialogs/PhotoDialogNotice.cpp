#include "Kovi/dialogs/PhotoDialogNotice.h"

bool NotifyPhotoDialogHostLeft() { return false; }
