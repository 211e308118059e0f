#pragma once
// The page canvas's fixture batch "LIENZO" of the job "Facturas", with the document type
// "Lienzo" whose zones stand on every page rule:
//   zones (millimetres, template rectangle the same): "Cero" rule 0 (10,10)-(40,20),
//   "Uno" rule 1 (10,30)-(40,40), "MenosDos" rule -2 (10,50)-(40,60), "Todas" rule 99999
//   (50,10)-(80,20), "Extremos" rule 88888 (50,30)-(80,40), "Enlazada" rule 99999 linked to
//   the trigger "NIF" (50,50)-(80,60); the job's trigger "NIF" (rule 0, (100,10)-(140,20)).
//   Document 1: page 1 a CCITT G4 TIFF 1700 x 2200 at 200 dpi, black at (200,300)-(700,500),
//   with its words "FACTURA" (200,100,600,180) and "TOTAL" (800,1000,1000,1060) and the
//   trigger "NIF" found at 10,20,30,40; page 2 a colour JPEG 1000 x 1300 without a recorded
//   resolution; page 3 a colour PNG 1275 x 1650 at 150 dpi with a zero-length calibration.
//   Document 2: one PNG 800 x 1000 at 100 dpi calibrated against the template 100 pixels to
//   the right (cv_factor 1).
//   Document 3: a page whose image file is gone and a page that is not an image.

class C_Varnex_Job;
class varn_client;

inline constexpr const char* kCanvasBatch = "LIENZO";

bool EnsureCanvasBatch(varn_client& client, C_Varnex_Job& job);
