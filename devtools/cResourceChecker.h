#pragma once
// The car resource reports' lists: for a car of the car database, the scene files its model is
// made of (body texture file, each part's model files, optionally its colour files), as the
// resource storage loads them for the checks.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

class cResourceList;

class cResourceChecker
{
public:
    // "<base>/<folder>/texture.efo", then per part below 0xFC00 the four corner files
    // "<base>/<folder>/<stem>_FL.efo" ... "_RR" when the id has neither bit 14 nor bit 15 set,
    // else "<base>/<folder>/<stem>.efo"; then with colours "<base>/COLOR/<folder in lower
    // case>_C%02d.efo" for each colour. Nothing for a car the database lacks.
    static void initializeResourceList(cResourceList* list, unsigned short carId, bool colors);
    // "<base>/<folder>/texture.efo" and the colour files.
    static void initializeColorResourceList(cResourceList* list, unsigned short carId);

    // The report of incomplete scene databases, through the renderer's debug output: a header
    // line, then per car "<folder> (<maker>)" and, for each scene file of its main list with
    // colours, "\tfailed to load <file>" when it did not load, or "\tfailed to complete <file>"
    // when its references stay unresolved. Each car's files are loaded at once and released
    // before the next car.
    static void dumpUnableToCompleteSDB();
    // The report of materials drawn with more than one vertex layout: per car "<folder>
    // (<maker>)"; then, for each material name (ascending) whose shapes over the car's scene
    // files use more than one vertex description, the name and per scene file holding it
    // "\t<file> (<shader>, <description of its last shape with it>)".
    static void dumpWrongVertexDesc();
    // The report of textures named after their files: per car "<folder> (<maker>)" and nothing
    // more; for each scene file of its main list with colours (references completed first when
    // needed), the distinct names of the images of the textures whose name holds "file" are
    // gathered. They are given back per car in database order, so a caller can show them.
    static std::vector<std::set<std::string>> dumpWrongTextureName();
};
