# Sourced by the install tests. installed_files APP_ID prints, sorted, every
# file that an install of the desktop program puts under its prefix, /usr:
# the two programs and their data, nothing else of the build.
installed_files() {
  local id=$1 size
  {
    echo usr/bin/veltrano
    echo usr/bin/veltrano-table
    echo "usr/share/applications/$id.desktop"
    echo usr/share/bash-completion/completions/veltrano-table
    echo usr/share/doc/veltrano/changelog.gz
    echo usr/share/doc/veltrano/copyright
    for size in 16 22 24 32 48 64 128 256; do
      echo "usr/share/icons/hicolor/${size}x${size}/apps/$id.png"
    done
    echo "usr/share/icons/hicolor/scalable/apps/$id.svg"
    echo usr/share/man/man1/veltrano-table.1.gz
    echo usr/share/man/man1/veltrano.1.gz
    echo "usr/share/metainfo/$id.metainfo.xml"
  } | LC_ALL=C sort
}
