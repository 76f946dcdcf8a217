// Builds the web page into one folder that serves everything it needs: the
// page, QUORVEL.EXE as the build made it, QUORVEL.ZIP, its README.TXT (in
// UTF-8) and QUORVEL's licence for the page's links, js-dos and the DOSBox
// emulator from the npm packages installed beside package-lock.json, with
// their licence and where their source is at the versions installed.
//
//   node build.mjs QUORVEL.EXE QUORVEL.ZIP README.TXT LICENSE NODE_MODULES OUT
import { copyFileSync, mkdirSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const [exe, zip, readme, licence, modules, out] = process.argv.slice(2);
if (!exe || !zip || !readme || !licence || !modules || !out) {
  console.error("usage: node build.mjs QUORVEL.EXE QUORVEL.ZIP README.TXT LICENSE NODE_MODULES OUT");
  process.exit(2);
}
const page = join(dirname(fileURLToPath(import.meta.url)), "page");

// The GPL-2.0 packages the page serves: the version installed, the source
// it was built from (the repository at that version's tag) and the npm
// registry's tarball of the files served.
const repositories = {
  "js-dos": "https://github.com/caiiiycuk/js-dos",
  emulators: "https://github.com/caiiiycuk/emulators",
};
const gpl = Object.entries(repositories).map(([name, repository]) => {
  const { version } = JSON.parse(readFileSync(join(modules, name, "package.json"), "utf8"));
  return { name, version, source: `${repository}/tree/v${version}`,
           tarball: `https://registry.npmjs.org/${name}/-/${name}-${version}.tgz` };
});
const fields = Object.fromEntries(gpl.flatMap(({ name, version, source }) => {
  const key = name.toUpperCase().replace("-", "_");
  return [[`@${key}_VERSION@`, version], [`@${key}_SOURCE@`, source]];
}));

rmSync(out, { recursive: true, force: true });
mkdirSync(join(out, "js-dos"), { recursive: true });
mkdirSync(join(out, "emulators"), { recursive: true });
for (const name of readdirSync(page)) {
  if (name === "index.html") {
    const html = readFileSync(join(page, name), "utf8").replace(/@[A-Z_]+@/g, (field) => {
      if (!(field in fields)) throw new Error(`index.html: no value for ${field}`);
      return fields[field];
    });
    writeFileSync(join(out, name), html);
  } else {
    copyFileSync(join(page, name), join(out, name));
  }
}
copyFileSync(exe, join(out, "QUORVEL.EXE"));
copyFileSync(zip, join(out, "QUORVEL.ZIP"));
copyFileSync(readme, join(out, "README.TXT"));
copyFileSync(licence, join(out, "LICENSE.TXT"));
for (const name of ["js-dos.js", "js-dos.css"]) {
  copyFileSync(join(modules, "js-dos", "dist", name), join(out, "js-dos", name));
}
// The DOSBox backend and the zip library it unpacks with; DOSBox-X stays out.
for (const name of ["emulators.js", "wdosbox.js", "wdosbox.wasm", "wlibzip.js", "wlibzip.wasm"]) {
  copyFileSync(join(modules, "emulators", "dist", name), join(out, "emulators", name));
}
// The GPL-2.0 text that both packages are under (js-dos ships none of its own).
copyFileSync(join(modules, "emulators", "LICENSE"), join(out, "GPL-2.0.txt"));
writeFileSync(join(out, "GPL-2.0-sources.txt"), [
  "The PC on this page is DOSBox compiled to WebAssembly, from two npm packages,",
  "both under the GNU General Public License, version 2 (GPL-2.0.txt beside this",
  "file). This site serves files of them unchanged, at these versions; the source",
  "of each is its repository at the tag of that version, and the npm registry",
  "keeps the package as published.",
  "",
  ...gpl.flatMap(({ name, version, source, tarball }) => [
    `${name} ${version}`, `  source:  ${source}`, `  package: ${tarball}`, ""]),
].join("\n"));
console.log(`web page built into ${out}`);
