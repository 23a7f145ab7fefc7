// The C code of --code c for the classic AVR, the AVR-Dx USART and the PIC
// EUSART, on the harness of code_harness.hpp: avr-gcc with avr-libc's
// <avr/io.h> for the classic chips named. Debian's avr-libc 2.0.0 has no
// header of a tinyAVR 1-series, megaAVR 0-series or AVR-Dx chip, and Debian
// no PIC compiler: those blocks run on the host alone.
#include <cmath>
#include <string>
#include <vector>

#include "code_harness.hpp"

namespace veltrano::test::code {
namespace {

class AvrPicCode : public CodeCompiles {};

TEST_P(AvrPicCode, BuildsAndWritesTheSettingShown) {
  ExpectCodeOfTheSettingShown(GetParam());
}

// The classic AVR: UBRRn = the register text, U2Xn (bit 1 of UCSRnA) set
// with U2X=1 and clear with U2X=0, the other bits of UCSRnA kept.
std::string AvrExpected(const TShown& s) {
  const unsigned ubrr = static_cast<unsigned>(std::stoul(s.reg));
  const unsigned ucsra = 0x20u | (s.mode == "U2X=1" ? 0x02u : 0u);
  return std::to_string(ubrr >> 8) + " " + std::to_string(ubrr & 0xFF) + " " +
         std::to_string(ucsra) + "\n";
}
// The registers, and F_CPU at the row's clock in Hz (each block checks it).
std::string AvrHost(const std::string& n, const std::string& hz) {
  return "#define F_CPU " + hz + "UL\n" + "unsigned char UBRR" + n + "H, UBRR" + n + "L, UCSR" + n + "A = 0x20;\n#define U2X" + n +
         " 1\n";
}
std::string AvrPrint(const std::string& n) {
  return "printf(\"%u %u %u\\n\", UBRR" + n + "H, UBRR" + n + "L, UCSR" + n + "A);";
}
// avr-gcc for the chip, F_CPU the clock in Hz where one is given.
std::string AvrGcc(const std::string& mcu, const std::string& hz) {
  return std::string(VELTRANO_AVR_GCC) + " -mmcu=" + mcu +
         (hz.empty() ? "" : " -DF_CPU=" + hz + "UL") +
         " -std=c11 -Os -Wall -Wextra -Werror -c {src} -o {obj}";
}

INSTANTIATE_TEST_SUITE_P(
    Avr, AvrPicCode,
    ::testing::Values(
        TCodeCase{"ATmega328P USART0 at 16 MHz", {"--generator", "atmega328p"}, "16",
                  "300,9600,57600,115200,1000000", AvrGcc("atmega328p", "16000000"),
                  "#include <avr/io.h>\n", AvrHost("0", "16000000"), AvrPrint("0"), AvrExpected},
        TCodeCase{"ATmega32U4 USART1 at 16 MHz", {"--generator", "atmega32u4"}, "16",
                  "9600,115200,250000", AvrGcc("atmega32u4", "16000000"),
                  "#include <avr/io.h>\n", AvrHost("1", "16000000"), AvrPrint("1"), AvrExpected},
        TCodeCase{"avr (USART0) at 20 MHz", {"--generator", "avr"}, "20", "300,4800,230400",
                  AvrGcc("atmega2560", "20000000"), "#include <avr/io.h>\n",
                  AvrHost("0", "20000000"), AvrPrint("0"),
                  AvrExpected}),
    CaseName);

// The AVR-Dx USART: BAUD = the register text; CTRLB starts with RXEN, TXEN
// and RXMODE generic autobaud (0xC4), so the RXMODE field must be cleared and
// take CLK2X (0x02) or normal, RXEN and TXEN kept.
std::string AvrDxExpected(const TShown& s) {
  const unsigned ctrlb = 0xC0u | (s.mode == "CLK2X=1" ? 0x02u : 0u);
  return s.reg + " " + std::to_string(ctrlb) + "\n";
}
// The AVR-Dx USART's registers as the chip's header names them.
std::string AvrDxRegisters(const std::string& n) {
  return "typedef struct { unsigned short BAUD; unsigned char CTRLB; } USART_t;\n"
         "USART_t USART" +
         n +
         " = {0, 0xC4};\n"
         "#define USART_RXMODE_gm 0x06\n#define USART_RXMODE_NORMAL_gc 0x00\n"
         "#define USART_RXMODE_CLK2X_gc 0x02\n";
}
// The registers, and F_CPU at the row's clock in Hz (each block checks it).
std::string AvrDxHost(const std::string& n, const std::string& hz) {
  return "#define F_CPU " + hz + "UL\n" + AvrDxRegisters(n);
}
std::string AvrDxPrint(const std::string& n) {
  return "printf(\"%u %u\\n\", USART" + n + ".BAUD, USART" + n + ".CTRLB);";
}

INSTANTIATE_TEST_SUITE_P(AvrDx, AvrPicCode,
                         ::testing::Values(TCodeCase{"ATtiny1614 USART0 at 20 MHz",
                                                     {"--generator", "attiny1614"},
                                                     "20",
                                                     "300,9600,115200,1250000,2000000",
                                                     "",
                                                     "",
                                                     AvrDxHost("0", "20000000"),
                                                     AvrDxPrint("0"),
                                                     AvrDxExpected},
                                           TCodeCase{"avr-dx (USART0) at 24 MHz",
                                                     {"--generator", "avr-dx"},
                                                     "24",
                                                     "1200,57600,3000000",
                                                     "",
                                                     "",
                                                     AvrDxHost("0", "24000000"),
                                                     AvrDxPrint("0"),
                                                     AvrDxExpected}),
                         CaseName);

// The clock check that opens each AVR block: a build at the clock the
// block was computed for passes, one at another clock or without F_CPU
// fails with the block's #error, for the classic chips under avr-gcc and
// for the AVR-Dx family on the host (Debian has no header of those chips).
TEST(AvrClockCheck, RefusesABuildAtAnotherClock) {
  const struct {
    const char* generator;
    const char* mhz;
    const char* f_cpu;  // -DF_CPU=...; empty: none defined
    bool builds;
  } cases[] = {
      {"atmega328p", "16", "16000000UL", true},
      {"atmega328p", "16", "8000000UL", false},
      {"atmega328p", "16", "", false},
      {"atmega328p", "18.432", "18432000", true},
      {"atmega328p", "18.432", "18432001", false},
      {"attiny1614", "20", "20000000UL", true},
      {"attiny1614", "20", "16000000UL", false},
  };
  const TScratch scratch;
  for (const auto& c : cases) {
    const std::string where =
        std::string(c.generator) + " at " + c.mhz + " MHz, F_CPU " + c.f_cpu;
    const std::vector<std::string> blocks =
        CodeBlocks({"--generator", c.generator}, "9600", c.mhz);
    ASSERT_EQ(blocks.size(), 1u) << where;
    const bool classic = std::string(c.generator) == "atmega328p";
    const std::string src =
        scratch.Write("clock.c", (classic ? "#include <avr/io.h>\n" : AvrDxRegisters("0")) +
                                     "void set_baud(void) {\n" + blocks[0] + "}\n");
    const std::string compiler = classic ? std::string(VELTRANO_AVR_GCC) + " -mmcu=atmega328p"
                                         : std::string(VELTRANO_HOST_CC);
    const std::string define = *c.f_cpu == '\0' ? "" : std::string(" -DF_CPU=") + c.f_cpu;
    std::string out;
    const bool built = RunCommand(compiler + define + " -std=c11 -Wall -Werror -c " + src +
                                      " -o " + scratch.Path("clock.o"),
                                  out);
    EXPECT_EQ(built, c.builds) << where << "\n" << blocks[0] << out;
    if (!c.builds) {
      const std::string hz = std::to_string(std::lround(std::stod(c.mhz) * 1e6));
      EXPECT_NE(out.find("F_CPU is not " + hz + ", the clock these settings are for"),
                std::string::npos)
          << where << "\n" << out;
    }
  }
}

// The PIC EUSART: SPBRGH:SPBRG = the register text, BRGH (bit 2 of TXSTA)
// and BRG16 (bit 3 of BAUDCON) as the mode's label says. TXSTA starts with
// TXEN and TRMT (0x22) and BAUDCON with RCIDL (0x40), both kept; each row
// starts one mode bit set and the other clear, so that between them a bit
// left unwritten shows whichever value it should take.
std::string PicExpected(const TShown& s) {
  const unsigned spbrg = static_cast<unsigned>(std::stoul(s.reg));
  const unsigned txsta = 0x22u | (s.mode.ends_with("BRGH=1") ? 0x04u : 0u);
  const unsigned baudcon = 0x40u | (s.mode.starts_with("BRG16=1") ? 0x08u : 0u);
  return std::to_string(spbrg >> 8) + " " + std::to_string(spbrg & 0xFF) + " " +
         std::to_string(txsta) + " " + std::to_string(baudcon) + "\n";
}
std::string PicHost(const std::string& n, bool brgh, bool brg16) {
  return "unsigned char SPBRGH" + n + " = 0x5A, SPBRG" + n +
         " = 0x5A;\n"
         "union { unsigned char reg; struct { unsigned TX9D : 1, TRMT : 1, BRGH : 1, SENDB : 1, "
         "SYNC : 1, TXEN : 1, TX9 : 1, CSRC : 1; } bits; } txsta = {" +
         std::to_string(0x22u | (brgh ? 0x04u : 0u)) +
         "};\n"
         "union { unsigned char reg; struct { unsigned ABDEN : 1, WUE : 1, : 1, BRG16 : 1, "
         "SCKP : 1, : 1, RCIDL : 1, ABDOVF : 1; } bits; } baudcon = {" +
         std::to_string(0x40u | (brg16 ? 0x08u : 0u)) + "};\n#define TXSTA" + n +
         "bits txsta.bits\n#define BAUDCON" + n + "bits baudcon.bits\n";
}
std::string PicPrint(const std::string& n) {
  return "printf(\"%u %u %u %u\\n\", SPBRGH" + n + ", SPBRG" + n + ", txsta.reg, baudcon.reg);";
}

// Every mode: at 12.288 MHz 9600 Bd is /64 exact (BRG16=0 BRGH=0), 256000
// Bd /16 exact within 8 bits, 300 Bd /16 exact beyond them (BRG16=1
// BRGH=0), 115200 Bd the /4 mode's alone.
INSTANTIATE_TEST_SUITE_P(Pic, AvrPicCode,
                         ::testing::Values(TCodeCase{"PIC16F18446 EUSART1 at 12.288 MHz",
                                                     {"--generator", "pic16f18446"},
                                                     "12.288",
                                                     "9600,256000,300,115200",
                                                     "",
                                                     "",
                                                     PicHost("1", true, false),
                                                     PicPrint("1"),
                                                     PicExpected},
                                           TCodeCase{"PIC18F45K22 EUSART1 at 12.288 MHz",
                                                     {"--generator", "pic18f45k22"},
                                                     "12.288",
                                                     "9600,256000,300,115200",
                                                     "",
                                                     "",
                                                     PicHost("1", false, true),
                                                     PicPrint("1"),
                                                     PicExpected},
                                           TCodeCase{"pic (unnumbered names) at 16 MHz",
                                                     {"--generator", "pic"},
                                                     "16",
                                                     "250000,8000,1600,9600",
                                                     "",
                                                     "",
                                                     PicHost("", true, true),
                                                     PicPrint(""),
                                                     PicExpected}),
                         CaseName);

}  // namespace
}  // namespace veltrano::test::code
