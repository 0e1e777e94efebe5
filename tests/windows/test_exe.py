"""Checks the built dbsetup.exe and dbsetup-cli.exe as a Windows user receives them: each one
self-contained 64-bit program that needs nothing but Windows itself, with its version information
and manifest; the dialog a GUI program with its icon, the CLI a console program.

    DBSETUP_EXE=<dbsetup.exe> DBSETUP_CLI_EXE=<dbsetup-cli.exe> python3 test_exe.py"""

import os
import re
import struct
import unittest
from pathlib import Path

EXE = Path(os.environ.get("DBSETUP_EXE", "dbsetup.exe"))
CLI_EXE = Path(os.environ.get("DBSETUP_CLI_EXE", "dbsetup-cli.exe"))

# DLLs that are part of every Windows dbsetup runs on (10 and later). msvcrt.dll is the C
# runtime that mingw-w64 programs use; Windows has shipped it in System32 since Windows 2000.
SYSTEM_DLLS = {
    "advapi32.dll", "comctl32.dll", "comdlg32.dll", "d3d11.dll", "d3d9.dll", "dwmapi.dll",
    "dwrite.dll", "dxgi.dll", "gdi32.dll", "imm32.dll", "kernel32.dll", "msvcrt.dll",
    "netapi32.dll", "ole32.dll", "oleaut32.dll", "setupapi.dll", "shell32.dll", "shlwapi.dll",
    "user32.dll", "userenv.dll", "uxtheme.dll", "version.dll", "winmm.dll", "ws2_32.dll",
    "wtsapi32.dll", "authz.dll", "mpr.dll", "rpcrt4.dll", "shcore.dll", "crypt32.dll",
    "bcrypt.dll", "ntdll.dll",
}

# The most dbsetup.exe may weigh. Nearly all of it is Qt, built for size and without the parts
# that the dialog does not use (tools/build-qt-windows.sh).
MAX_SIZE = 12 * 1024 * 1024
# dbsetup-cli.exe links no Qt: the core, the C++ runtime and nothing else.
MAX_CLI_SIZE = 2 * 1024 * 1024

IMAGE_FILE_MACHINE_AMD64 = 0x8664
PE32_PLUS = 0x20B
IMAGE_SUBSYSTEM_WINDOWS_GUI = 2
IMAGE_SUBSYSTEM_WINDOWS_CUI = 3
RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24


class PortableExecutable:
    """The few parts of a PE file these checks read: header fields, imports and resources."""

    def __init__(self, data):
        self.data = data
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            raise ValueError("not a PE file")
        self.machine, sections, _, _, _, optional_size, _ = struct.unpack_from(
            "<HHIIIHH", data, pe + 4)
        optional = pe + 24
        self.magic = struct.unpack_from("<H", data, optional)[0]
        self.subsystem = struct.unpack_from("<H", data, optional + 68)[0]
        directories = optional + 112  # PE32+
        self.directories = [struct.unpack_from("<II", data, directories + 8 * i)
                            for i in range(16)]
        table = optional + optional_size
        self.sections = [struct.unpack_from("<IIII", data, table + 40 * i + 8)
                         for i in range(sections)]  # virtual size, address, raw size, pointer

    def offset(self, rva):
        for virtual_size, address, raw_size, pointer in self.sections:
            if address <= rva < address + max(virtual_size, raw_size):
                return rva - address + pointer
        raise ValueError(f"RVA {rva:#x} is in no section")

    def text(self, rva):
        start = self.offset(rva)
        return self.data[start:self.data.index(b"\0", start)].decode("ascii")

    def imported_dlls(self):
        """The DLLs the loader loads at the start."""
        rva, _ = self.directories[1]
        names = []
        descriptor = self.offset(rva)
        while True:
            fields = struct.unpack_from("<IIIII", self.data, descriptor)
            if not any(fields):
                return names
            names.append(self.text(fields[3]))
            descriptor += 20

    def rva(self, offset):
        for virtual_size, address, raw_size, pointer in self.sections:
            if pointer <= offset < pointer + min(virtual_size, raw_size):
                return offset - pointer + address
        return None

    def delay_loaded_dlls(self):
        """The DLLs loaded when the program first calls them. The GNU linker leaves the delay
        import directory empty, so their descriptors are found by what they hold: the attribute
        1 (addresses are relative) and the relative address of the DLL's name."""
        names = []
        for name in re.finditer(rb"[\w.-]+\.dll\0", self.data, re.IGNORECASE):
            rva = self.rva(name.start())
            if rva is not None and struct.pack("<II", 1, rva) in self.data:
                names.append(name.group()[:-1].decode("ascii"))
        return names

    def resources(self):
        """{(type, name): [bytes of each language's data]}; names and types as ids."""
        root_rva, _ = self.directories[2]
        root = self.offset(root_rva)

        def entries(directory):
            named, ids = struct.unpack_from("<HH", self.data, directory + 12)
            for i in range(named + ids):
                yield struct.unpack_from("<II", self.data, directory + 16 + 8 * i)

        found = {}
        for type_id, type_dir in entries(root):
            for name_id, name_dir in entries(root + (type_dir & 0x7FFFFFFF)):
                for _, leaf in entries(root + (name_dir & 0x7FFFFFFF)):
                    rva, size = struct.unpack_from("<II", self.data, root + leaf)
                    start = self.offset(rva)
                    found.setdefault((type_id, name_id), []).append(self.data[start:start + size])
        return found


class ProgramChecks:
    """What both programs must be; a subclass names the file."""

    exe_path = None
    max_size = None

    @classmethod
    def setUpClass(cls):
        cls.exe = PortableExecutable(cls.exe_path.read_bytes())
        cls.resources = cls.exe.resources()

    def resource(self, type_id):
        return [data for (kind, _), items in self.resources.items() if kind == type_id
                for data in items]

    def dlls(self):
        return ({name.lower() for name in self.exe.imported_dlls()} |
                {name.lower() for name in self.exe.delay_loaded_dlls()})

    def manifest(self):
        manifests = self.resource(RT_MANIFEST)
        self.assertEqual(len(manifests), 1)
        return manifests[0].decode("utf-8")

    def test_64_bit_windows_program(self):
        self.assertEqual(self.exe.machine, IMAGE_FILE_MACHINE_AMD64)
        self.assertEqual(self.exe.magic, PE32_PLUS)

    def test_size_stays_within_its_limit(self):
        size = self.exe_path.stat().st_size
        self.assertLessEqual(size, self.max_size,
                             f"{size:,} bytes, {size - self.max_size:,} too many")

    def test_needs_only_windows_own_dlls(self):
        dlls = self.dlls()
        self.assertIn("kernel32.dll", dlls)
        # Not Qt's, nor the compiler's runtime (libstdc++, libgcc, winpthread): all linked in.
        # The api-ms-win-core-* names are Windows' own API sets, which its loader resolves.
        foreign = {dll for dll in dlls
                   if dll not in SYSTEM_DLLS and not dll.startswith("api-ms-win-core-")}
        self.assertEqual(foreign, set(), "not part of Windows")

    def test_version_information_names_the_product(self):
        versions = self.resource(RT_VERSION)
        self.assertEqual(len(versions), 1)
        text = versions[0].decode("utf-16-le", errors="replace")
        for key, value in (("ProductName", "dbsetup"),
                           ("FileDescription", self.description),
                           ("OriginalFilename", self.exe_path.name)):
            # A value follows its key, each ended by NUL and padded to 32 bits.
            self.assertRegex(text, f"{key}\0+{value}\0", key)

    def test_manifest_asks_for_no_elevation_and_takes_long_paths(self):
        manifest = self.manifest()
        # "setup" in the name would otherwise make Windows take it for an installer and ask for
        # an administrator's rights.
        self.assertIn('level="asInvoker"', manifest)
        self.assertNotIn("requireAdministrator", manifest)
        self.assertNotIn("highestAvailable", manifest)
        self.assertIn("{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}", manifest)  # Windows 10 and 11
        self.assertRegex(manifest, r"<longPathAware [^>]*>true</longPathAware>")


class ExeTest(ProgramChecks, unittest.TestCase):
    exe_path = EXE
    max_size = MAX_SIZE
    description = "Nastavení databáze"

    def test_no_console_window_opens(self):
        self.assertEqual(self.exe.subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI)

    def test_loads_what_the_dialog_seldom_does_only_when_called(self):
        # Those Qt links for what the dialog seldom does (tools/build-windows.sh).
        self.assertIn("d3d11.dll", {name.lower() for name in self.exe.delay_loaded_dlls()})
        self.assertIn("user32.dll", self.dlls())

    def test_icon_is_there_at_16_32_48_and_256_pixels(self):
        groups = self.resource(RT_GROUP_ICON)
        self.assertEqual(len(groups), 1)
        group = groups[0]
        count = struct.unpack_from("<H", group, 4)[0]
        sizes = sorted(group[6 + 14 * i] or 256 for i in range(count))
        self.assertEqual(sizes, [16, 32, 48, 256])
        self.assertEqual(len(self.resource(RT_ICON)), count)

    def test_manifest_asks_for_per_monitor_dpi(self):
        manifest = self.manifest()
        self.assertIn("PerMonitorV2", manifest)
        self.assertIn("true/pm", manifest)


class CliExeTest(ProgramChecks, unittest.TestCase):
    exe_path = CLI_EXE
    max_size = MAX_CLI_SIZE
    description = "Nastavení databáze z příkazového řádku"

    def test_console_program(self):
        # cmd.exe and PowerShell wait for a console program and get its exit code.
        self.assertEqual(self.exe.subsystem, IMAGE_SUBSYSTEM_WINDOWS_CUI)


if __name__ == "__main__":
    unittest.main(verbosity=2)
