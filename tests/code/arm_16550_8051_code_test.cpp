// The C code of --code c for the 8051's timer 1, the 16550, the PL011 and
// the mini UART, on the harness of code_harness.hpp: sdcc with its <8051.h>
// for the 8051; the others on the host alone, against a model of their
// registers that banks DLL and DLM behind DLAB (16550) and latches IBRD and
// FBRD on a UARTLCR_H write (PL011), so that a block writing in another
// order shows other values.
#include <string>

#include "code_harness.hpp"

namespace veltrano::test::code {
namespace {

class Arm16550And8051Code : public CodeCompiles {};

TEST_P(Arm16550And8051Code, BuildsAndWritesTheSettingShown) {
  ExpectCodeOfTheSettingShown(GetParam());
}

// Timer 1 in mode 2: TMOD starts with timer 1's field 0xD0 (GATE, C/T, M0)
// and timer 0's 0x01, and must hold 0x21; TH1 and TL1 the register text;
// PCON's SMOD as the mode says, its general-purpose flags (0x0C) kept; TR1
// set. Each row starts SMOD otherwise, so a bit left unwritten shows.
std::string Mcs51Expected(const TShown& s) {
  const unsigned th1 = static_cast<unsigned>(std::stoul(s.reg, nullptr, 16));
  const unsigned pcon = 0x0Cu | (s.mode == "SMOD=1" ? 0x80u : 0u);
  return "33 " + std::to_string(th1) + " " + std::to_string(th1) + " " + std::to_string(pcon) +
         " 1\n";
}
std::string Mcs51Host(bool smod) {
  return "unsigned char TMOD = 0xD1, TH1, TL1, PCON = " + std::to_string(smod ? 0x8Cu : 0x0Cu) +
         ", TR1;\n#define T1_M1 0x20\n#define T1_MASK 0xF0\n#define SMOD 0x80\n";
}
const char* const kMcs51Print = "printf(\"%u %u %u %u %u\\n\", TMOD, TH1, TL1, PCON, TR1);";
std::string Sdcc() {
  return std::string(VELTRANO_SDCC) + " -mmcs51 --Werror -c {src} -o {obj}";
}

// The 16550: the register at offsets 0 and 1 is DLL and DLM while LCR's DLAB
// (0x80) is set and THR and IER while it is clear. The latch starts 0x5A
// 0x5A, IER 0x05 and LCR 0x03 (8N1); the block must leave the divisor in
// the latch, THR and IER untouched and LCR as it was.
std::string Uart16550Expected(const TShown& s) {
  const unsigned divisor = static_cast<unsigned>(std::stoul(s.reg));
  return std::to_string(divisor & 0xFF) + " " + std::to_string(divisor >> 8) + " 0 5 3\n";
}
const char* const kUart16550Host =
    "unsigned char lcr = 0x03, latch[2] = {0x5A, 0x5A}, thr_ier[2] = {0, 0x05}, other;\n"
    "static unsigned char* uart_reg(int offset) {\n"
    "  if (offset == 3) return &lcr;\n"
    "  if (offset < 2) return (lcr & 0x80) ? &latch[offset] : &thr_ier[offset];\n"
    "  return &other;\n"
    "}\n"
    "#define UART_REG(offset) (*uart_reg(offset))\n"
    "#define UART_DLL 0\n#define UART_DLM 1\n#define UART_LCR 3\n#define UART_LCR_DLAB 0x80\n";
const char* const kUart16550Print =
    "printf(\"%u %u %u %u %u\\n\", latch[0], latch[1], thr_ier[0], thr_ier[1], lcr);";

// The PL011: what a UARTLCR_H access latches of UARTIBRD and UARTFBRD is
// the register text "IBRD/FBRD"; LCR_H (0x70: FIFOs, 8 bits) kept.
std::string Pl011Expected(const TShown& s) {
  const size_t slash = s.reg.find('/');
  return s.reg.substr(0, slash) + " " + s.reg.substr(slash + 1) + " 112\n";
}
const char* const kPl011Host =
    "unsigned ibrd = 0xFFFF, fbrd = 0x3F, lcr_h = 0x70, latched_ibrd, latched_fbrd;\n"
    "static unsigned* lcr_h_write(void) {\n"
    "  latched_ibrd = ibrd;\n"
    "  latched_fbrd = fbrd;\n"
    "  return &lcr_h;\n"
    "}\n"
    "#define UARTIBRD ibrd\n#define UARTFBRD fbrd\n#define UARTLCR_H (*lcr_h_write())\n";
const char* const kPl011Print = "printf(\"%u %u %u\\n\", latched_ibrd, latched_fbrd, lcr_h);";

// The mini UART: AUX_MU_BAUD_REG = the register text.
std::string MiniUartExpected(const TShown& s) {
  return s.reg + "\n";
}
const char* const kMiniUartHost = "unsigned AUX_MU_BAUD_REG = 0xFFFF;\n";
const char* const kMiniUartPrint = "printf(\"%u\\n\", AUX_MU_BAUD_REG);";

INSTANTIATE_TEST_SUITE_P(Mcs51, Arm16550And8051Code,
                         ::testing::Values(TCodeCase{"8051 at 11.0592 MHz, SMOD clear at reset",
                                                     {"--generator", "8051"},
                                                     "11.0592",
                                                     "300,2400,9600,19200,57600",
                                                     Sdcc(),
                                                     "#include <8051.h>\n",
                                                     Mcs51Host(false),
                                                     kMcs51Print,
                                                     Mcs51Expected},
                                           TCodeCase{"8051 at 22.1184 MHz, SMOD set at reset",
                                                     {"--generator", "8051"},
                                                     "22.1184",
                                                     "1200,9600,38400,115200",
                                                     Sdcc(),
                                                     "#include <8051.h>\n",
                                                     Mcs51Host(true),
                                                     kMcs51Print,
                                                     Mcs51Expected}),
                         CaseName);

INSTANTIATE_TEST_SUITE_P(Uart16550, Arm16550And8051Code,
                         ::testing::Values(TCodeCase{"16550 at 1.8432 MHz",
                                                     {"--generator", "16550"},
                                                     "1.8432",
                                                     "50,110,9600,115200",
                                                     "",
                                                     "",
                                                     kUart16550Host,
                                                     kUart16550Print,
                                                     Uart16550Expected},
                                           TCodeCase{"16550 at 24 MHz",
                                                     {"--generator", "16550"},
                                                     "24",
                                                     "300,19200,1500000",
                                                     "",
                                                     "",
                                                     kUart16550Host,
                                                     kUart16550Print,
                                                     Uart16550Expected}),
                         CaseName);

INSTANTIATE_TEST_SUITE_P(Pl011, Arm16550And8051Code,
                         ::testing::Values(TCodeCase{"RP2040 UART0 at 125 MHz",
                                                     {"--generator", "rp2040"},
                                                     "125",
                                                     "300,9600,115200,921600,7812500",
                                                     "",
                                                     "",
                                                     kPl011Host,
                                                     kPl011Print,
                                                     Pl011Expected,
                                                     "c-registers"},
                                           TCodeCase{"pl011 at 3 MHz",
                                                     {"--generator", "pl011"},
                                                     "3",
                                                     "110,9600,187500",
                                                     "",
                                                     "",
                                                     kPl011Host,
                                                     kPl011Print,
                                                     Pl011Expected}),
                         CaseName);

INSTANTIATE_TEST_SUITE_P(MiniUart, Arm16550And8051Code,
                         ::testing::Values(TCodeCase{"BCM2711 mini UART at 500 MHz",
                                                     {"--generator", "bcm2711"},
                                                     "500",
                                                     "9600,115200,1000000",
                                                     "",
                                                     "",
                                                     kMiniUartHost,
                                                     kMiniUartPrint,
                                                     MiniUartExpected},
                                           TCodeCase{"mini-uart at 250 MHz",
                                                     {"--generator", "mini-uart"},
                                                     "250",
                                                     "476,115200,31250000",
                                                     "",
                                                     "",
                                                     kMiniUartHost,
                                                     kMiniUartPrint,
                                                     MiniUartExpected}),
                         CaseName);

}  // namespace
}  // namespace veltrano::test::code
