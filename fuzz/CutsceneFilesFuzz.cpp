// Fuzz target: the story cut scenes' files from memory; the first byte picks the reader:
// 0 pack file with the selection of every box it holds and of a fuzzed full box name, 1 cut file
// with every track through set-up and its iterators at fuzzed frames and the whole cut set up
// from it and played, 2 preload list, 3 balloon
// file's records laid out and placed as balloons, the file played with its shakes and fades after
// updates of its records' fixed parts, 4 caption file, 5 profile text, 6 sequence
// text, 7 voice track loaded at once and step by step and played at fuzzed frames, 8 scene
// contents file with its names, paths and the cut loaded from it. The cut's
// layout-effect, car and light tracks are also played. Checked: every record a reader hands out
// lies inside the input, and a damaged file leaves its resource empty.
#include "fuzz/FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/base/cSettingFile.h"
#include "engine/scene/math/sMatrix34.h"
#include "media/cutscene/cDemoAudioPlayer.h"
#include "media/cutscene/cDemoBalloon.h"
#include "media/cutscene/cDemoCar.h"
#include "media/cutscene/cDemoContents.h"
#include "media/cutscene/cDemoCut.h"
#include "media/cutscene/cDemoDatabase.h"
#include "media/cutscene/cDemoFade.h"
#include "media/cutscene/cDemoLight.h"
#include "media/cutscene/cDemoVelotra.h"
#include "media/cutscene/cDemoPack.h"
#include "media/cutscene/cDemoResource.h"

namespace {

using fuzzsupport::check;

const int32_t kFRAMES[] = {-1, 0, 1, 63, 64, 65, 1000000};

bool inside(const uint8_t* p, size_t bytes, const uint8_t* data, size_t size)
{
    return p >= data && p + bytes <= data + size;
}

template <class Resource>
bool setUp(Resource& r, const DemoBlob& blob)
{
    if (blob.empty())
        return false;
    const bool ok = r.initialize(blob.data, blob.size);
    check(ok == r.isValid());
    check(ok || r.data == nullptr);
    return ok;
}

void animTrack(const DemoBlob& blob)
{
    cDemoAnimResource anim;
    if (!setUp(anim, blob))
        return;
    cDemoAnimIterator it;
    for (int32_t f : kFRAMES) {
        it.initialize(&anim, f);
        for (int32_t s = 0; s < anim.nodeCount * 2 + 1 && s < 64; ++s) {
            check(inside(it.current, anim.recordBytes, blob.data, blob.size));
            it.step();
        }
        _sSerial::_sMatrix34 m;
        it.createMatrix(m);
        float lip[3] = {0, 0, 0};
        it.getLipnTeethPoint(f, lip);
        const int32_t frame = anim.clampFrame(f);
        cDemoAnimResource::perFrame(anim.eye, frame, 0);
        cDemoAnimResource::perFrame(anim.aura, frame, 0);
    }
}

void shapeTrack(const DemoBlob& blob)
{
    cDemoShapeResource shape;
    if (!setUp(shape, blob))
        return;
    cDemoShapeIterator it;
    for (int32_t f : kFRAMES) {
        it.initialize(&shape, f);
        for (int s = 0; s < 70; ++s) {
            it.getWeight();
            check(it.header < shape.headerCount);
            ++it;
        }
        it -= 65;
        it += 130;
        it.getWeight();
    }
}

void playedTracks(const cDemoCutPack& cut)
{
    for (uint32_t i = 0; i < cut.layoutCount(); ++i) {
        const DemoBlob blob = cut.track(cut.layoutTrack(i));
        cDemoVelotra layout;
        if (blob.empty() || !layout.load(blob.data, blob.size))
            continue;
        for (int32_t f : kFRAMES) {
            layout.update(f);
            std::vector<int32_t> washes;
            bool lines = false;
            layout.draw(&washes, &lines);
            check(washes.size() <= layout.objects.size());
            for (int32_t white : washes)
                check(white == 128 || white == 64 || white == 32);
        }
    }
    const DemoBlob carBlob = cut.track(cut.word(cDemoCutPack::kCAR_AT));
    cDemoCar cars;
    if (!carBlob.empty() && cars.loadAnimation(carBlob.data, carBlob.size)) {
        for (int32_t f : kFRAMES) {
            const int32_t shown = cars.tick(f);
            check(shown >= 0 && shown < cars.track.frameCount);
        }
    }
    const DemoBlob lightBlob = cut.track(cut.word(cDemoCutPack::kLIGHT_AT));
    cDemoLight light;
    if (!lightBlob.empty() && light.loadAnimation(lightBlob.data, lightBlob.size)) {
        for (int32_t f : kFRAMES)
            check(light.update(f) < light.track.frameCount);
    }
}

void balloonRecord(const uint8_t* record, size_t bytes)
{
    cDemoBalloon balloon;
    if (!balloon.initialize(record, bytes))
        return;
    check(balloon.columnCount <= cDemoBalloon::kMAX_COLUMNS);
    check(balloon.chars.size() == size_t(balloon.charCount()));
    for (int32_t f : kFRAMES) {
        // Frames around the record's own start, as far as a frame number reaches.
        const int64_t frame = int64_t(balloon.getStartFrame()) + f;
        if (frame < INT32_MIN || frame > INT32_MAX)
            continue;
        balloon.execute(int32_t(frame));
        cDemoBalloon::PLACEMENT where{};
        if (balloon.place(&where))
            check(where.chars >= 0 && where.chars <= balloon.charCount());
    }
}

void voiceTrack(const uint8_t* data, size_t size)
{
    cDemoAudioPlayer player;
    player.initialize(data, size, "VC_", nullptr);
    for (int32_t f : kFRAMES) {
        player.execute(f);
        player.draw();
    }
    for (const auto& sound : player.sounds)
        check(std::strlen(sound->cueName) < cDemoSoundAdx::kNAME_BYTES);
    player.beginBgLoad(data, size, "VC_", nullptr);
    int32_t steps = 0;
    while (player.doBgLoad() != 3 && steps < 100000)
        ++steps;
    check(steps <= player.track.clipCount + 2);
    player.endBgLoad();
    player.terminate();
}

void otherTracks(const cDemoCutPack& cut)
{
    cDemoCameraResource camera;
    if (setUp(camera, cut.track(cut.word(cDemoCutPack::kCAMERA_AT)))) {
        cDemoCameraIterator it{&camera, nullptr};
        for (int32_t f : kFRAMES) {
            it.setFrame(f);
            it.step();
            check(inside(it.current, 28, camera.data, camera.size));
        }
    }
    cDemoLightResource light;
    if (setUp(light, cut.track(cut.word(cDemoCutPack::kLIGHT_AT)))) {
        cDemoLightIterator it{&light, nullptr};
        for (int32_t f : kFRAMES) {
            it.setFrame(f);
            it.step();
            check(inside(it.current, 12, light.data, light.size));
        }
    }
    cDemoCarResource cars;
    if (setUp(cars, cut.track(cut.word(cDemoCutPack::kCAR_AT))) && cars.carCount > 0) {
        check(cars.carCount <= cDemoCarResource::kMAX_CARS);
        cDemoCarIterator it{&cars, nullptr};
        for (int32_t f : kFRAMES) {
            it.setFrame(f);
            for (int s = 0; s < 5; ++s) {
                check(inside(it.current, 32, cars.data, cars.size));
                it.step();
            }
        }
    }
}

// The whole cut set up from the file (people left out without models, extra models only from
// names of their folder) and played, updated and drawn at fuzzed frames.
void wholeCut(const uint8_t* data, size_t size)
{
    cDemoCut whole;
    whole.initialize(nullptr, nullptr, 0.0f);
    auto pack = std::make_unique<cDemoCutPack>();
    pack->buffer.assign(data, data + size);
    const bool sound = pack->check();
    whole.setCutPack(std::move(pack), false);
    whole.activate();
    check(whole.getFrameCount() >= 0);
    check(sound || !whole.isValid());
    for (const auto& m : whole.extraModels)
        check(m->getModelCount() == 0 || m->database != nullptr);
    for (int32_t f : kFRAMES) {
        whole.play(f);
        whole.update();
        whole.draw();
        check(whole.getFadeRate() >= 0 && whole.getFadeRate() <= 255);
    }
    whole.terminate();
}

void cutFile(const uint8_t* data, size_t size)
{
    wholeCut(data, size);
    cDemoCutPack cut;
    cut.buffer.assign(data, data + size);
    if (!cut.check())
        return;
    for (uint32_t i = 0; i < cut.characterCount(); ++i) {
        uint32_t anim = 0, shape = 0;
        check(cut.characterEntry(i, &anim, &shape) != nullptr);
        animTrack(cut.track(anim));
        shapeTrack(cut.track(shape));
    }
    for (uint32_t i = 0; i < cut.extraModelCount(); ++i) {
        uint32_t anim = 0, material = 0;
        check(cut.extraModelEntry(i, &anim, &material) != nullptr);
        animTrack(cut.track(anim));
        cDemoMaterialResource materials;
        if (setUp(materials, cut.track(material))) {
            for (int32_t m = 0; m < materials.materialCount && m < 8; ++m) {
                cDemoMaterialIterator it;
                for (int32_t f : kFRAMES) {
                    it.initialize(&materials, m, f);
                    float rgb[3];
                    it.getColor(rgb);
                    it.getOpacity();
                }
            }
        }
    }
    for (uint32_t i = 0; i < cut.layoutCount(); ++i) {
        cDemoVelotraResource layout;
        if (!setUp(layout, cut.track(cut.layoutTrack(i))))
            continue;
        for (int32_t o = 0; o < layout.objectCount && o < 16; ++o) {
            const uint8_t* records = nullptr;
            const int32_t kind = layout.getObject(o, &records);
            if (kind >= 0)
                check(inside(records,
                             size_t(layout.frameCount)
                                 * (kind == 2 ? cDemoVelotraResource::kLINES_BYTES
                                              : cDemoVelotraResource::kGLARE_BYTES),
                             layout.data, layout.size));
        }
    }
    otherTracks(cut);
    playedTracks(cut);
}

void packFile(const uint8_t* data, size_t size)
{
    // A full box name first, up to its terminator; the pack file after it.
    const size_t nameEnd = strnlen(reinterpret_cast<const char*>(data), size < 64 ? size : 64);
    const std::string fuzzed(reinterpret_cast<const char*>(data), nameEnd);
    const size_t skip = nameEnd < size ? nameEnd + 1 : size;
    cDemoPack pack;
    pack.attachData("P", data + skip, size - skip);
    pack.setCurrentBox(fuzzed.c_str());
    char path[512];
    for (uint32_t i = 0; i < pack.getCutCount(); ++i)
        pack.cutFilePath(i, "dpc", path, sizeof(path));
    for (const cDemoPack::SCENE& scene : pack.scenes) {
        for (const cDemoPack::BOX& box : scene.boxes) {
            const std::string full = std::string("P_") + scene.name + "_" + box.name;
            pack.setCurrentBox(full.c_str());
            check(std::strlen(box.name) < cDemoPack::kBOX_NAME_BYTES);
            // A full name splits at its first and last underscore: a box whose own name holds
            // one, or a scene whose name an earlier scene has, cannot be selected by name. Box
            // names are unique only by convention: the first of a name is selected.
            if (std::strchr(box.name, '_') == nullptr && pack.findScene(scene.name) == &scene)
                check(pack.currentBox != nullptr
                      && std::strcmp(pack.currentBox->name, box.name) == 0);
            for (uint32_t c = 0; c < box.cutCount; ++c)
                cDemoPack::getBoxCutIndex(&box, box.cutNumber(c));
        }
    }
}

void settingText(const uint8_t* data, size_t size, bool profile)
{
    cSettingFile file;
    file.loadFromMemory(reinterpret_cast<const char*>(data), size);
    if (profile) {
        cDemoDatabase::loadProfile(file);
        for (int32_t i = 0; i < cDemoDatabase::nbScnInfo; ++i) {
            check(strnlen(cDemoDatabase::pScnInfoTbl[i].dir, 128) < 128);
            cDemoDatabase::buildScenePath(i, "x");
        }
        check(strnlen(cDemoDatabase::demoPath, 128) < 128);
        return;
    }
    cDemoDatabase::loadSequence(file);
    for (int32_t i = 0; i < cDemoDatabase::nbSeqInfo; ++i) {
        for (int32_t k = 0; k < cDemoDatabase::pSeqInfoTbl[i].nbScn; ++k) {
            const int32_t handle = cDemoDatabase::pSeqInfoTbl[i].pScnHandles[k];
            check(handle >= 0 && handle < cDemoDatabase::nbScnInfo);
        }
    }
}

// A scene contents file: every name it hands out ends inside the file, no path leaves its
// folder, and the cut loads from it (its folder holds no files: nothing is read).
void contentsFile(const uint8_t* data, size_t size)
{
    cDemoContents contents;
    if (!contents.initialize(std::vector<uint8_t>(data, data + size), "/nonexistent-contents"))
        return;
    const uint8_t* first = contents.file.data();
    const uint8_t* end = first + contents.file.size();
    const auto inFile = [first, end](const char* n) {
        const auto* p = reinterpret_cast<const uint8_t*>(n);
        return n != nullptr && p >= first && p + std::strlen(n) < end;
    };
    for (uint32_t i = 0; i < contents.characterCount && i < 64; ++i)
        check(inFile(contents.characterName(i)) && inFile(contents.characterAnim(i))
              && inFile(contents.characterShape(i)));
    for (uint32_t i = 0; i < contents.extraCount && i < 64; ++i)
        check(inFile(contents.extraModel(i)) && inFile(contents.extraAnim(i))
              && inFile(contents.extraMaterial(i)));
    for (uint32_t i = 0; i < contents.layoutCount && i < 64; ++i) {
        const char* n = contents.layoutName(i);
        check(inFile(n));
        char path[256];
        if (contents.path(n, path, sizeof path))
            check(std::strstr(path, "/../") == nullptr && std::strncmp(path, "/nonexistent-contents/", 22) == 0);
    }
    cDemoCut cut;
    cut.initialize(nullptr, nullptr, 0.0f);
    cut.loadContents(contents);
    check(cut.getFrameCount() == 0);
    cut.play(0);
    cut.terminate();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t kind = data[0] % 9;
    ++data;
    --size;
    switch (kind) {
    case 0: packFile(data, size); break;
    case 1: cutFile(data, size); break;
    case 2: {
        cDemoPack::PRELOADCHARACTER list;
        if (cDemoPack::initPreloadCharacterData(list, data, size)) {
            check(uint64_t(list.count) * 128 + 4 <= size);
            char name[128];
            while (cDemoPack::getPreloadCharacterName(list, name, sizeof(name)))
                check(std::strlen(name) < sizeof(name));
        }
        break;
    }
    case 3: {
        const DemoBlob file(data, size);
        for (uint32_t i = 0; i < 4096; ++i) {
            const uint8_t* record = DEMO::getBalloon(file, i);
            if (record == nullptr)
                break;
            check(record >= data && record < data + size);
            balloonRecord(record, size_t(data + size - record));
        }
        cDemoBalloonFile bln;
        if (bln.create(std::vector<uint8_t>(data, data + size))) {
            // The file's last bytes as new fixed parts over its first records: every balloon
            // stays laid out for the counts its record now holds.
            for (uint32_t i = 0; i < 8 && size >= cDemoBalloon::kFIXED_BYTES; ++i)
                bln.update(i, data + size - cDemoBalloon::kFIXED_BYTES);
            for (const auto& balloon : bln.balloons)
                check(balloon->chars.size() == size_t(balloon->charCount()));
            check(bln.recordIndex.size() == bln.balloons.size());
            for (int32_t f : kFRAMES) {
                bln.play(f);
                for (const auto& balloon : bln.balloons) {
                    cDemoBalloon::PLACEMENT where{};
                    if (balloon->place(&where))
                        check(where.chars >= 0 && where.chars <= balloon->charCount());
                }
            }
            check(bln.fade.getFadeRate() >= 0 && bln.fade.getFadeRate() <= 255);
        }
        break;
    }
    case 4: {
        cDemoCaptionResource captions;
        if (captions.initialize(data, size, "P")) {
            for (uint32_t i = 0; i < captions.captionCount && i < 4096; ++i) {
                std::unique_ptr<cDemoCaption> caption(captions.createCaption(int32_t(i)));
                if (caption != nullptr)
                    check(inside(reinterpret_cast<const uint8_t*>(caption->text),
                                 size_t(caption->lineCount) * 64, data, size));
            }
        }
        break;
    }
    case 5:
        settingText(data, size, true);
        break;
    case 7:
        voiceTrack(data, size);
        break;
    case 8:
        contentsFile(data, size);
        break;
    default:
        settingText(data, size, false);
        break;
    }
    return 0;
}
