// Makes the small seed inputs of the fuzz harnesses from the fixture
// drawings and from drawings written by the library itself, one folder per
// harness:
//   seed_maker FIXTURES_FOLDER OUTPUT_FOLDER
// Whole drawings make poor seeds (each run then takes milliseconds and most
// mutations land in bulk data); these are single-record drawings, single
// records with their class table, single DXF records in a section, single
// modeler bodies and OLE frames, each from a few hundred bytes to a few KiB.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "compound_file/compound_file.hpp"
#include "compound_file/ole2frame_data.hpp"
#include "document/document.hpp"
#include "entities/acis/parser.hpp"
#include "entities/acis/sab.hpp"
#include "entities/entity.hpp"
#include "harnesses/record_path_input.hpp"
#include "io/dwg/dwg_document_builder/dwg_document_builder.hpp"
#include "io/dwg/dwg_reader.hpp"
#include "io/dwg/dwg_writer.hpp"
#include "platform/thread_pool.hpp"

namespace fs = std::filesystem;
using namespace tessark;

namespace {

constexpr std::size_t kMaxRecordSeed = 8 * 1024;
constexpr std::size_t kMaxBodySeed = 16 * 1024;
// The input caps of the record-path and DXF harnesses (scripts/fuzz.sh): a
// seed past its cap would be cut when read, so none is made.
constexpr std::size_t kMaxRecordPathSeed = 6 * 1024;
constexpr std::size_t kMaxDxfSeed = 4 * 1024;

fs::path out_root;
std::map<std::string, int> written;

void save(const std::string& harness, const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const fs::path folder = out_root / harness;
    fs::create_directories(folder);
    std::ofstream out(folder / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    ++written[harness];
}

void save(const std::string& harness, const std::string& name, const std::string& text) {
    save(harness, name, std::vector<std::uint8_t>(text.begin(), text.end()));
}

std::vector<std::uint8_t> read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::string version_name(DwgVersion v) {
    static const char* names[] = {"unknown", "ac1012", "ac1014", "ac1015", "ac1018",
                                  "ac1021",  "ac1024", "ac1027", "ac1032"};
    const auto i = static_cast<std::size_t>(v);
    return i < std::size(names) ? names[i] : "unknown";
}

// Drawings of the library's own writing: the default content and at most
// two entities, in every layout and version the writer knows.
void own_drawings() {
    for (const DwgVersion v : {DwgVersion::AC1012, DwgVersion::AC1014, DwgVersion::AC1015, DwgVersion::AC1018,
                               DwgVersion::AC1021, DwgVersion::AC1024, DwgVersion::AC1027, DwgVersion::AC1032}) {
        for (int shape = 0; shape < 2; ++shape) {
            Document doc = new_document();
            doc.version = v;
            // Only the classes of the records the drawing holds: the default
            // class table alone would make most of a seed's bytes.
            ClassCollection used;
            for (const char* name : {"ACDBDICTIONARYWDFLT", "DICTIONARYVAR", "LAYOUT", "ACDBPLACEHOLDER",
                                     "PLOTSETTINGS", "SCALE"})
                if (const ClassRecord* c = find_class(doc.classes, name)) used.insert(*c);
            doc.classes = std::move(used);
            if (shape == 1) {
                Line line;
                line.start_point = {0, 0, 0};
                line.end_point = {10, 5, 0};
                (void)add_entity(doc, EntityType(std::move(line)));
                Circle circle;
                circle.center = {3, 4, 0};
                circle.radius = 2;
                (void)add_entity(doc, EntityType(std::move(circle)));
            }
            std::ostringstream out(std::ios::binary);
            if (!write_dwg(out, doc, v)) continue;
            const std::string bytes = std::move(out).str();
            const std::string name = version_name(v) + (shape == 0 ? "_empty.dwg" : "_line_circle.dwg");
            save("dwg_file", name, bytes);
            save("convert_dwg_file", name, bytes);
        }
    }
}

struct ReadFixture {
    DwgReadResult read;
    std::string name;
};

std::optional<ReadFixture> read_fixture(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    DwgReader reader;
    reader.file = &in;
    auto r = read_dwg(reader);
    if (!r) return std::nullopt;
    return ReadFixture{std::move(*r), path.stem().string()};
}

// Single records of a fixture with its class table: the first record of
// every type of its version, and the head of the section (the lowest
// handles: table controls and the first tables' records) as one seed.
void record_seeds(const ReadFixture& f, std::set<std::pair<DwgVersion, std::uint16_t>>& types_seen) {
    if (!f.read.object_section) return;
    const ObjectSectionReader& section = *f.read.object_section;
    const auto family = format_family_of(section.version);
    if (!family) return;
    std::vector<std::pair<std::int64_t, Handle>> by_offset;
    for (const auto& [handle, offset] : section.handle_map)
        if (offset >= 0 && static_cast<std::uint64_t>(offset) < section.bytes.size())
            by_offset.emplace_back(offset, handle);
    std::sort(by_offset.begin(), by_offset.end());

    tessark_fuzz::RecordPathInput base;
    base.version = section.version;
    base.encoding = section.encoding;
    for (const auto& [number, c] : f.read.document.classes) base.classes.push_back(c);

    const auto extent = [&](std::size_t i) {
        const auto start = static_cast<std::size_t>(by_offset[i].first);
        const std::size_t end =
            i + 1 < by_offset.size() ? static_cast<std::size_t>(by_offset[i + 1].first) : section.bytes.size();
        return std::pair{start, end};
    };
    for (std::size_t i = 0; i < by_offset.size(); ++i) {
        const auto [start, end] = extent(i);
        if (end <= start || end - start > kMaxRecordSeed) continue;
        const auto type = read_record_type_at(section.bytes, start, *family, section.version);
        if (!type || !types_seen.insert({section.version, *type}).second) continue;
        tessark_fuzz::RecordPathInput one = base;
        // The record's own class only (a class-numbered type), not the table.
        std::erase_if(one.classes, [&](const ClassRecord& c) { return c.class_number != *type; });
        one.entries = {{by_offset[i].second, 0}};
        one.section.assign(section.bytes.begin() + static_cast<std::ptrdiff_t>(start),
                           section.bytes.begin() + static_cast<std::ptrdiff_t>(end));
        const auto bytes = tessark_fuzz::pack_record_path_input(one);
        if (bytes.size() > kMaxRecordPathSeed) continue;
        const std::string name = f.name + "_type" + std::to_string(*type) + ".rec";
        save("record_path", name, bytes);
        save("convert_record_path", name, bytes);
    }
    // The head: the 48 lowest handles, as long as the seed stays within the
    // record-path harness's input cap with its class table.
    std::vector<std::pair<Handle, std::size_t>> by_handle;
    for (std::size_t i = 0; i < by_offset.size(); ++i) by_handle.emplace_back(by_offset[i].second, i);
    std::sort(by_handle.begin(), by_handle.end());
    tessark_fuzz::RecordPathInput head = base;
    for (std::size_t k = 0; k < by_handle.size() && k < 48; ++k) {
        const auto [start, end] = extent(by_handle[k].second);
        if (end <= start || head.section.size() + (end - start) > kMaxRecordPathSeed - 1024) break;
        head.entries.emplace_back(by_handle[k].first, static_cast<std::uint32_t>(head.section.size()));
        head.section.insert(head.section.end(), section.bytes.begin() + static_cast<std::ptrdiff_t>(start),
                            section.bytes.begin() + static_cast<std::ptrdiff_t>(end));
    }
    if (!head.entries.empty()) {
        // The classes of the head's own types only.
        std::set<std::uint16_t> head_types;
        for (const auto& [handle, offset] : head.entries)
            if (const auto t = read_record_type_at(head.section, offset, *family, section.version)) head_types.insert(*t);
        std::erase_if(head.classes, [&](const ClassRecord& c) {
            return !head_types.contains(static_cast<std::uint16_t>(c.class_number));
        });
        const auto bytes = tessark_fuzz::pack_record_path_input(head);
        if (bytes.size() <= kMaxRecordPathSeed) {
            save("record_path", f.name + "_head.rec", bytes);
            save("convert_record_path", f.name + "_head.rec", bytes);
        }
    }
}

// Compound files of one small stream each, cut from a read one: the
// storages on the stream's path with the stream alone (a whole embedded
// file holds hundreds of KiB, mostly the bytes of one large stream).
constexpr std::size_t kMaxStreamSeed = 2 * 1024;

void cut_streams(const StorageNode& storage, std::vector<const DirectoryNode*>& path,
                 std::vector<std::vector<const DirectoryNode*>>& found) {
    for (const DirectoryNode& child : storage.children) {
        path.push_back(&child);
        if (const auto* sub = std::get_if<StorageNode>(&child.node)) cut_streams(*sub, path, found);
        else if (stream_content_bytes(std::get<StreamNode>(child.node).content).size() <= kMaxStreamSeed)
            found.push_back(path);
        path.pop_back();
    }
}

std::vector<CompoundFile> single_stream_files(const CompoundParsed& parsed) {
    std::vector<const DirectoryNode*> path;
    std::vector<std::vector<const DirectoryNode*>> found;
    cut_streams(parsed.root, path, found);
    std::vector<CompoundFile> out;
    for (const auto& nodes : found) {
        CompoundParsed one = parsed;
        one.root.children.clear();
        StorageNode* at = &one.root;
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            if (i + 1 == nodes.size()) {
                at->children.push_back(*nodes[i]);
                break;
            }
            StorageNode sub = std::get<StorageNode>(nodes[i]->node);
            sub.children.clear();
            at->children.push_back(DirectoryNode{std::move(sub)});
            at = &std::get<StorageNode>(at->children.back().node);
        }
        CompoundFile file;
        file.parsed = std::move(one);
        out.push_back(std::move(file));
    }
    return out;
}

// A compound file of the library's own writing: a small stream in the mini
// stream, one in a storage, and one past the mini-stream cutoff, so that
// both sector chains are read.
CompoundFile own_compound_file() {
    const auto raw = [](std::string name, std::size_t size) {
        std::vector<std::uint8_t> bytes(size);
        for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 1);
        StreamNode s;
        s.name = std::move(name);
        s.content = RawStream{chunk_stream_data(bytes)};
        return DirectoryNode{std::move(s)};
    };
    CompoundParsed parsed;
    parsed.root.name = "Root Entry";
    parsed.root.children.push_back(raw("\x01" "CompObj", 76));
    StorageNode sub;
    sub.name = "Sub";
    sub.children.push_back(raw("Inner", 40));
    parsed.root.children.push_back(DirectoryNode{std::move(sub)});
    parsed.root.children.push_back(raw("Contents", 4100));
    CompoundFile file;
    file.parsed = std::move(parsed);
    return file;
}

// A SAT body longer than this is cut into windows of its records.
constexpr std::size_t kMaxSatSeed = 4 * 1024;
constexpr std::size_t kSatWindow = 2 * 1024;

// The header lines of a SAT body (the lines before the first one naming a
// record reference) with each run of whole record lines of about
// kSatWindow bytes: every record of a large body reaches the harness, in
// seeds a few times smaller (the reader is forgiving about references past
// the records it holds).
std::vector<std::string> sat_windows(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t lf = text.find('\n', at);
        const std::size_t end = lf == std::string::npos ? text.size() : lf + 1;
        lines.push_back(text.substr(at, end - at));
        at = end;
    }
    std::string header;
    std::size_t first = 0;
    while (first < lines.size() && lines[first].find('$') == std::string::npos) header += lines[first++];
    std::vector<std::string> windows;
    std::string window;
    for (std::size_t i = first; i < lines.size(); ++i) {
        window += lines[i];
        std::string_view line = lines[i];
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
        const bool record_ends = line.ends_with('#');
        if ((record_ends && window.size() >= kSatWindow) || i + 1 == lines.size()) {
            if (header.size() + window.size() <= kMaxSatSeed) windows.push_back(header + window);
            window.clear();
        }
    }
    return windows;
}

// Modeler bodies (SAT text and SAB bytes) and OLE frames of a fixture.
void body_and_frame_seeds(const ReadFixture& f, std::set<std::size_t>& sat_sizes, std::set<std::size_t>& sab_sizes) {
    int frame = 0;
    for (const SharedEntity& e : f.read.document.entities) {
        if (!e) continue;
        visit_entity(
            [&](const auto& k) {
                using K = std::decay_t<decltype(k)>;
                if constexpr (requires { k.modeler_data.sat_text; }) {
                    const ModelerData& m = k.modeler_data;
                    if (!m.sat_text.empty() && m.sat_text.size() <= kMaxBodySeed &&
                        sat_sizes.insert(m.sat_text.size()).second) {
                        const std::string stem = f.name + "_" + std::to_string(m.sat_text.size());
                        if (m.sat_text.size() <= kMaxSatSeed) {
                            save("sat", stem + ".sat", m.sat_text);
                        } else {
                            const std::vector<std::string> windows = sat_windows(m.sat_text);
                            for (std::size_t w = 0; w < windows.size(); ++w)
                                save("sat", stem + "_records" + std::to_string(w) + ".sat", windows[w]);
                        }
                        if (auto model = parse_sat(m.sat_text))
                            if (auto sab = write_sab_model(*model); sab && sab->size() <= kMaxBodySeed)
                                save("sab", f.name + "_" + std::to_string(sab->size()) + "_from_sat.sab", *sab);
                    }
                    if (!m.sab_data.empty() && m.sab_data.size() <= kMaxBodySeed &&
                        sab_sizes.insert(m.sab_data.size()).second)
                        save("sab", f.name + "_" + std::to_string(m.sab_data.size()) + ".sab", m.sab_data);
                }
                if constexpr (std::is_same_v<K, Ole2Frame>) {
                    if (!k.compound_file.parsed) return;
                    const std::string name = f.name + "_frame" + std::to_string(frame++);
                    const std::vector<CompoundFile> cut = single_stream_files(*k.compound_file.parsed);
                    for (std::size_t i = 0; i < cut.size(); ++i)
                        save("compound_file", name + "_stream" + std::to_string(i) + ".cfb",
                             write_compound_file(cut[i]));
                    // The first of them once more inside its frame's header.
                    if (!cut.empty())
                        save("compound_file", name + ".ole",
                             write_ole2frame_data(cut.front(), k.frame_header, k.upper_left_corner,
                                                  k.lower_right_corner));
                }
            },
            *e);
    }
}

// DXF seeds: the small fixture files whole, and single sections and records
// of the large ones.
struct Pair {
    std::string code;
    std::string value;
};

std::string trim(std::string s) {
    while (!s.empty() && (s.back() == '\r' || s.back() == ' ')) s.pop_back();
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    return s.substr(i);
}

void dxf_record_seeds(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::string section;
    std::set<std::string> seen;
    for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
        const std::string code = trim(lines[i]);
        const std::string value = trim(lines[i + 1]);
        if (code != "0") continue;
        if (value == "SECTION" && i + 3 < lines.size()) {
            section = trim(lines[i + 3]);
            continue;
        }
        if (section != "ENTITIES" && section != "OBJECTS") continue;
        if (value == "ENDSEC" || !seen.insert(section + "/" + value).second) continue;
        std::string record;
        std::size_t j = i;
        do {
            record += lines[j] + "\n" + lines[j + 1] + "\n";
            j += 2;
        } while (j + 1 < lines.size() && trim(lines[j]) != "0" && record.size() <= kMaxDxfSeed);
        const std::string text = "  0\nSECTION\n  2\n" + section + "\n" + record + "  0\nENDSEC\n  0\nEOF\n";
        if (text.size() > kMaxDxfSeed) continue;
        std::string kind = value;
        std::replace_if(kind.begin(), kind.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); },
                        '_');
        save("dxf", path.stem().string() + "_" + section + "_" + kind + ".dxf", text);
    }
}

// Each section of a DXF file alone, ended by EOF, where it fits the cap.
void dxf_section_seeds(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::string text, name;
    bool inside = false;
    for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
        const std::string code = trim(lines[i]);
        const std::string value = trim(lines[i + 1]);
        if (!inside && code == "0" && value == "SECTION") {
            inside = true;
            text.clear();
            name = i + 3 < lines.size() ? trim(lines[i + 3]) : "";
        }
        if (!inside) continue;
        text += lines[i] + "\n" + lines[i + 1] + "\n";
        if (text.size() > kMaxDxfSeed) {
            inside = false;
            continue;
        }
        if (code == "0" && value == "ENDSEC") {
            inside = false;
            text += "  0\nEOF\n";
            if (text.size() <= kMaxDxfSeed) save("dxf", path.stem().string() + "_section_" + name + ".dxf", text);
        }
    }
}

// The small DXF files whole; of the others each section and each kind of
// record alone, as far as they fit the harness's input cap.
void dxf_seeds(const fs::path& fixtures) {
    for (const char* folder : {"dxf", "dxf-cases"}) {
        std::vector<fs::path> files;
        for (const auto& e : fs::directory_iterator(fixtures / folder))
            if (e.path().extension() == ".dxf") files.push_back(e.path());
        std::sort(files.begin(), files.end());
        for (const fs::path& p : files) {
            if (fs::file_size(p) <= kMaxDxfSeed) {
                save("dxf", p.filename().string(), read_file(p));
                continue;
            }
            const std::vector<std::uint8_t> bytes = read_file(p);
            constexpr std::string_view kBinary = "AutoCAD Binary DXF";
            if (bytes.size() >= kBinary.size() && std::equal(kBinary.begin(), kBinary.end(), bytes.begin())) {
                // Binary: the head of the file, up to the cap (its pairs
                // are not split out).
                save("dxf", p.stem().string() + "_head.dxf",
                     std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + kMaxDxfSeed));
                continue;
            }
            dxf_section_seeds(p);
            dxf_record_seeds(p);
        }
    }
}

// The clipboard helper's blocks: a path area naming a drawing, with an
// "Ole Private Data" list whose one entry describes the block's format.
void clip_seeds() {
    std::vector<std::uint8_t> block(520 + 64, 0);
    const std::u16string path = u"C:\\Users\\user\\AppData\\Local\\Temp\\drawing.dwg";
    for (std::size_t i = 0; i < path.size(); ++i) {
        block[2 * i] = static_cast<std::uint8_t>(path[i] & 0xFF);
        block[2 * i + 1] = static_cast<std::uint8_t>(path[i] >> 8);
    }
    std::vector<std::uint8_t> ole(24 + 2 * 48 + 16, 0);
    const auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) ole[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    put32(4, static_cast<std::uint32_t>(ole.size()));
    put32(12, 2);
    put32(24, 0xC000);       // the CAD program's block, the first format registered
    put32(24 + 48, 13);      // Unicode text
    put32(24 + 48 + 8, 24 + 2 * 48);  // its device record in the trailing data
    std::vector<std::uint8_t> seed{static_cast<std::uint8_t>(block.size() & 0xFF),
                                   static_cast<std::uint8_t>(block.size() >> 8)};
    seed.insert(seed.end(), block.begin(), block.end());
    seed.insert(seed.end(), ole.begin(), ole.end());
    save("clip_block", "block_and_list.bin", seed);
    const std::string log = "wrote C:\\Temp\\qel_r15.dwg AC1015 (1000 bytes)\n"
                            "done C:\\Users\\user\\AppData\\Local\\Temp\\drawing.dwg: wrote 1 of 5 [qel_r15.dwg]; "
                            "records not written: 0\n";
    std::vector<std::uint8_t> with_log{seed.begin(), seed.begin() + 2 + static_cast<std::ptrdiff_t>(block.size())};
    with_log.insert(with_log.end(), log.begin(), log.end());
    save("clip_block", "block_and_log.bin", with_log);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: seed_maker FIXTURES_FOLDER OUTPUT_FOLDER\n");
        return 2;
    }
    const fs::path fixtures = argv[1];
    out_root = argv[2];
    if (!fs::is_directory(fixtures / "dwg")) {
        std::fprintf(stderr, "no drawings under %s\n", argv[1]);
        return 1;
    }
    platform::set_worker_count(1);
    own_drawings();
    for (const char* folder : {"damaged", "damaged-silent"})
        for (const auto& e : fs::directory_iterator(fixtures / folder))
            if (e.path().extension() == ".dwg" && fs::file_size(e.path()) <= 4096) {
                save("dwg_file", e.path().filename().string(), read_file(e.path()));
                save("convert_dwg_file", e.path().filename().string(), read_file(e.path()));
            }
    std::vector<fs::path> drawings;
    for (const auto& e : fs::directory_iterator(fixtures / "dwg"))
        if (e.path().extension() == ".dwg") drawings.push_back(e.path());
    std::sort(drawings.begin(), drawings.end());
    std::set<std::pair<DwgVersion, std::uint16_t>> types_seen;
    std::set<std::size_t> sat_sizes, sab_sizes;
    for (const fs::path& p : drawings) {
        const auto f = read_fixture(p);
        if (!f) continue;
        record_seeds(*f, types_seen);
        body_and_frame_seeds(*f, sat_sizes, sab_sizes);
    }
    CompoundFile empty;
    empty.parsed = CompoundParsed{};
    save("compound_file", "empty.cfb", write_compound_file(empty));
    save("compound_file", "own_three_streams.cfb", write_compound_file(own_compound_file()));
    dxf_seeds(fixtures);
    clip_seeds();
    for (const auto& [harness, n] : written) std::printf("%s: %d seeds\n", harness.c_str(), n);
    return 0;
}
