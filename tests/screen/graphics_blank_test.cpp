// A picture in every EGA and VGA graphics mode survives a blank, every byte
// of every plane: QUORVEL installed on the virtual PC, GRAPHICS drawing over
// all four planes, a headless script comparing the display memory before the
// blank with the memory after the restore.
#include <gtest/gtest.h>

#include <string>

#include "tests/screen/script_on_pc.h"
#include "tests/support/quorvel_pc.h"

namespace {

struct GraphicsBlankCase {
    pc::Adapter adapter;
    const char* mode;  // hex, as GRAPHICS takes it
    int page;
    bool on_disk;
    bool password;
};

std::string case_name(const ::testing::TestParamInfo<GraphicsBlankCase>& info) {
    const GraphicsBlankCase& c = info.param;
    const char* adapter = c.adapter == pc::Adapter::cga   ? "Cga"
                          : c.adapter == pc::Adapter::ega ? "Ega"
                                                          : "Vga";
    return std::string(adapter) + "Mode" + c.mode + "Page" + std::to_string(c.page) +
           (c.on_disk ? "Disk" : "Memory") + (c.password ? "Password" : "");
}

// The script's output: blanked in text mode, and after the restore the
// graphics mode, its page and every byte of the planes back.
std::string script_for(const GraphicsBlankCase& c) {
    std::string s = "type QUORVEL T1";
    s += c.on_disk ? " SD" : "";
    s += c.password ? " Wsecret" : "";
    s += "<Enter>\ntype GRAPHICS " + std::string(c.mode) + " " + std::to_string(c.page) +
         "<Enter>\nwait 30 s\nvram save\nwait 70 s\nvideo\ntype x\nwait 2 ticks\n";
    if (c.password) {
        s += "type wrong<Enter>\nwait 2 ticks\nvideo\ntype y\ntype secret<Enter>\nwait 2 ticks\n";
    }
    s += "field blanked\nvideo\nvram compare\n";
    return s;
}

class GraphicsBlank : public ::testing::TestWithParam<GraphicsBlankCase> {};

TEST_P(GraphicsBlank, EveryByteOfEveryPlaneComesBack) {
    const GraphicsBlankCase& c = GetParam();
    pc::VirtualPcConfig config = quorvel_test::quorvel_pc_config();
    config.adapter = c.adapter;
    quorvel_test::QuorvelPc q(config);
    const std::string out = quorvel_test::run_script(q, script_for(c));

    const std::string mode = c.mode;
    const bool narrow = mode == "04" || mode == "0D" || mode == "13";
    const std::string graphics = "mode " + mode + "h page " + std::to_string(c.page) + " columns " +
                                 (narrow ? "40" : "80") + "\n";
    // A CGA keeps its graphics mode while blank.
    const std::string blank =
        c.adapter == pc::Adapter::cga ? graphics : std::string("mode 03h page 0 columns 80\n");
    const std::string expected =
        blank + (c.password ? blank : "") + "0\n" + graphics + "vram same\n";
    EXPECT_EQ(out, expected);
}

// The CGA's mode 4, and the VGA's, whose pixels lie in planes 0 and 1 alone,
// as they always came back.
constexpr GraphicsBlankCase mode_pages[] = {
    {pc::Adapter::cga, "04", 0, false, false}, {pc::Adapter::vga, "04", 0, false, false},
    {pc::Adapter::ega, "0D", 0, false, false}, {pc::Adapter::ega, "0E", 1, false, false},
    {pc::Adapter::ega, "10", 1, false, false}, {pc::Adapter::vga, "0D", 0, false, false},
    {pc::Adapter::vga, "0D", 1, false, false}, {pc::Adapter::vga, "0E", 0, false, false},
    {pc::Adapter::vga, "0E", 1, false, false}, {pc::Adapter::vga, "10", 0, false, false},
    {pc::Adapter::vga, "10", 1, false, false}, {pc::Adapter::vga, "12", 0, false, false},
    {pc::Adapter::vga, "13", 0, false, false},
};

std::vector<GraphicsBlankCase> every_case() {
    std::vector<GraphicsBlankCase> cases;
    for (const GraphicsBlankCase& base : mode_pages) {
        for (const bool on_disk : {false, true}) {
            for (const bool password : {false, true}) {
                GraphicsBlankCase c = base;
                c.on_disk = on_disk;
                c.password = password;
                cases.push_back(c);
            }
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Modes, GraphicsBlank, ::testing::ValuesIn(every_case()), case_name);

}  // namespace
