#!/usr/bin/env bash
# Checks every .glb of an assets folder with the Khronos glTF validator; fails on any error.
# The validator is installed with npm into a folder of the build tree, never globally.
#   scripts/validate-gltf.sh ASSETS_DIR [TOOLS_DIR]
set -euo pipefail
assets=${1:?usage: validate-gltf.sh ASSETS_DIR [TOOLS_DIR]}
root=$(cd "$(dirname "$0")/.." && pwd)
tools=${2:-$root/build/gltf-validator}
if [ ! -d "$assets" ]; then
  echo "validate-gltf: no folder $assets" >&2
  exit 2
fi
if [ ! -f "$tools/node_modules/gltf-validator/package.json" ]; then
  mkdir -p "$tools"
  (cd "$tools" && npm install --no-save --no-audit --no-fund --loglevel=error gltf-validator >/dev/null)
fi
# The script reads file names from standard input, one per line.
find "$assets" -name '*.glb' | sort | NODE_PATH="$tools/node_modules" node -e '
const fs = require("fs");
const validator = require("gltf-validator");
const files = fs.readFileSync(0, "utf8").split("\n").filter(Boolean);
(async () => {
  let errors = 0, warnings = 0;
  for (const file of files) {
    const report = await validator.validateBytes(new Uint8Array(fs.readFileSync(file)), {uri: file, maxIssues: 50});
    const issues = report.issues;
    warnings += issues.numWarnings;
    if (process.env.GLTF_WARNINGS) for (const m of issues.messages.filter(m => m.severity === 1)) console.log(`${file}: warning ${m.code} ${m.message} (${m.pointer || ""})`);
    if (issues.numErrors > 0) {
      errors += issues.numErrors;
      for (const m of issues.messages.filter(m => m.severity === 0))
        console.log(`${file}: ${m.code} ${m.message} (${m.pointer || ""})`);
    }
  }
  console.log(`validate-gltf: ${files.length} files, ${errors} errors, ${warnings} warnings`);
  if (files.length === 0) { console.log("validate-gltf: no .glb files found"); process.exit(1); }
  process.exit(errors > 0 ? 1 : 0);
})().catch(e => { console.error(e); process.exit(1); });
'
