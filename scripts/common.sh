# Shared by the scripts: the project root and a parallel job count (JOBS of
# the environment when given, so that a shared machine can hold builds down).
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
JOBS="${JOBS:-$(nproc 2>/dev/null || echo 2)}"
