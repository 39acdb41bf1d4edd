// Entries of the raster printer rows: Epson and NEC dot-matrix printers, the Star colour
// printer, HP LaserJet II, DeskJet, DeskJet 500c and PaintJet, and portable bitmaps. All draw
// into the bitmap canvas (term/bitmap.h) and send it in their text entry.
#pragma once

// Dot-matrix rows.
void EPSONinit();
void EPSONreset();
void EPSONgraphics();
void EPSONtext();
void EPS60graphics();
void EPS60text();
void EPS180graphics();
void EPS180text();
void NECoptions();
void NECinit();
void NECreset();
void NECgraphics();
void NEClinetype(int linetype);
void NECpoint(unsigned int x, unsigned int y, int number);
void NECtext();
void STARCinit();
void STARCreset();
void STARCgraphics();
void STARClinetype(int linetype);
void STARCtext();

// HP PCL rows.
void HP500Coptions();
void HP500Cinit();
void HP500Creset();
void HP500Cgraphics();
void HP500Clinetype(int linetype);
void HP500Ctext();
void HPLJIIoptions();
void HPLJIIinit();
void HPLJIIreset();
void HPLJIIgraphics();
void HPLJIIlinetype(int linetype);
void HPLJIIput_text(unsigned int x, unsigned int y, const char *str);
void HPLJIItext();
void HPDJgraphics();
void HPDJtext();
void HPPJoptions();
void HPPJinit();
void HPPJreset();
void HPPJgraphics();
void HPPJlinetype(int linetype);
void HPPJtext();

// Portable bitmap, greymap and pixmap.
void PBMoptions();
void PBMinit();
void PBMreset();
void PBMgraphics();
void PBMlinetype(int linetype);
void PBMpoint(unsigned int x, unsigned int y, int number);
void PBMtext();
