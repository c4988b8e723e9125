// The item icons and per-item texts of the content catalogue.
#pragma once

class KoviIcons {
public:
    // Loads the default icons from the edition's resource module.
    static void Init();
    static void Kill();
};

class KoviText {
public:
    // Sets the default texts.
    static void Init();
};
