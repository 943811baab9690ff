"""The asset generators' one toolbox (scripts/gen-*.py, scripts/make-scene).

- `obj`, `mesh`, `rect`, `instance`: the scene-file entries every generator builds.
- `character`: the character model with its Animator (runner and controls).
- `to_text`: a document as the file holds it.
- `main` / `write_or_check`: write the files that differ, or with --check only
  report them (exit 1); the tests run every generator with --check.
See README.md.
"""
from .build import obj, mesh, rect, instance, rounded  # noqa: F401
from .character import character  # noqa: F401
from .write import ASSETS, ROOT, main, to_text, write_or_check  # noqa: F401
