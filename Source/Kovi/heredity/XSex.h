// Mixing two parents' body descriptions into a child's.
#pragma once

class XGlomz;
class XPhenotype;
class Zavev;

// Fills the child's adult and young descriptions from its phenotype; the model's frame data go with them.
void DoLnzMate(Zavev& adult, Zavev& young, XPhenotype& phenotype, XGlomz* model);
