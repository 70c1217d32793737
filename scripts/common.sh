# Shared by the scripts: the project root and a parallel job count (JOBS of
# the environment when given, so that a shared machine can hold builds down).
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
JOBS="${JOBS:-$(nproc 2>/dev/null || echo 2)}"

# LAUNCHER: cmake's options for a compiler cache where there is one, so that
# a second run rebuilds only what changed, also from a clone in another
# folder (paths taken relative to the root). Empty without ccache.
use_ccache() {
  LAUNCHER=()
  if command -v ccache >/dev/null 2>&1; then
    LAUNCHER=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    export CCACHE_BASEDIR="$ROOT" CCACHE_NOHASHDIR=1
  fi
}
