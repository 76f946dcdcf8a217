/*
 * Parses a script against the known key and resident field names, then runs the PC with the
 * script's runner as its input source and collects the printed text.
 */
#include "tests/screen/script_on_pc.h"

#include <gtest/gtest.h>

#include <sstream>

#include "app/bios_keys.h"
#include "app/resident_fields.h"
#include "app/script.h"
#include "app/script_runner.h"

namespace quorvel_test {

std::string run_script(QuorvelPc& q, const std::string& text) {
    app::Script script = app::parse_script(text, app::is_bios_key_name, [](std::string_view name) {
        return app::find_resident_field(name).has_value();
    });
    // ADD_FAILURE does not leave the function, so the return is what keeps the script from
    // running.
    if (!script.errors.empty()) {
        ADD_FAILURE() << script.errors.front();
        return {};
    }
    std::ostringstream out;
    app::ScriptRunner runner(std::move(script.commands), q.pc.bios, q.pc.dos, out);
    q.pc.run(runner);
    return out.str();
}

}  // namespace quorvel_test
