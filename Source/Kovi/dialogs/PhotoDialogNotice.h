// The photo dialog hears when a scene's host character has walked off, so that what it shows stays current.
#pragma once

// Sends the notice to the photo dialog when it is open; answers whether one was sent.
bool NotifyPhotoDialogHostLeft();
