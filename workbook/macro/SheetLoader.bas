Attribute VB_Name = "SheetLoader"
' tq7_sheet.xls: shows tq7_sheet.csv, which the tq7_sheet plug-in writes into
' the same folder just before it opens this workbook.
'
' Auto_Open runs when the workbook is opened (once macros are enabled). It
' presents the CSV in a new workbook and then closes this one without saving,
' so the next output opens it anew and shows the new set, and tq7_sheet.xls
' stays as shipped (its sheet holds only the notice shown when macros are
' off). The order of work, in PresentCsv:
'   1. the sheet is readied (SheetWriting: name, font, the grid);
'   2. the CSV is found (CsvPlace, with OneDrivePlace for a workbook whose
'      place is a web address): beside this workbook or in its VirtualStore
'      folder, the one written last;
'   3. it is read whole in the system's ANSI code page (CsvPlace), split into
'      rows of fields with their kinds (CsvReading, where the field rule is
'      stated) and written a block of rows at a time (SheetWriting, with
'      SheetCells deciding what each cell receives);
'   4. the table is formatted and the page set up (SheetLooks).
' Where no CSV can be shown, a message says why (SheetMessages).
' The other public procedures here are the tests' ways in: the same work
' for a workbook they opened, written the way Excel is given the cells, or
' as if this workbook lay in a folder of their choosing.
Option Explicit

' Excel's constant, spelled out so the module needs no type library.
Private Const XL_WBAT_WORKSHEET As Long = -4167

' Set by PresentInBookThroughRanges: the rows go through Range.Value, as in
' Excel, also in LibreOffice.
Private throughRanges As Boolean
' Set by PresentInBookAt: the folder to take for this workbook's own.
Private givenFolder As String
Private folderGiven As Boolean

Public Sub Auto_Open()
    PresentInWorkbook Workbooks.Add(XL_WBAT_WORKSHEET), True
End Sub

' Presents the CSV in the open workbook of that name, then closes this one.
' Auto_Open passes a new workbook; the tests pass one of their own.
Public Sub PresentInBook(ByVal bookName As String)
    throughRanges = False
    PresentInWorkbook Workbooks(bookName), False
End Sub

' The same, writing the cells the way Excel is given them, so that the
' tests see that way too.
Public Sub PresentInBookThroughRanges(ByVal bookName As String)
    throughRanges = True
    PresentInWorkbook Workbooks(bookName), False
    throughRanges = False
End Sub

' The same, as if this workbook lay in the folder given (a local path or the
' web address Excel gives for a folder that OneDrive syncs), so that the
' tests can show what the workbook does in a place they cannot make.
Public Sub PresentInBookAt(ByVal bookName As String, ByVal bookFolder As String)
    throughRanges = False
    givenFolder = bookFolder
    folderGiven = True
    PresentInWorkbook Workbooks(bookName), False
    folderGiven = False
End Sub

' Presents the CSV in wb, then closes this workbook without saving. When
' the spreadsheet has opened it and runs Auto_Open (opened), CalcDesktop's
' ClosedInCalc closes it, which spares LibreOffice's user a wait. The test
' entries are called through LibreOffice's UNO bridge, where a macro that
' closes its own workbook that way leaves LibreOffice locked: they close it
' as Excel does.
Private Sub PresentInWorkbook(ByVal wb As Object, ByVal opened As Boolean)
    PresentCsv wb
    MarkSaved wb
    ' Last: in Excel nothing of this module runs after its workbook closed.
    If opened Then
        If ClosedInCalc() Then Exit Sub
    End If
    ThisWorkbook.Close False
End Sub

' Fills the first worksheet of wb from tq7_sheet.csv beside this workbook.
Private Sub PresentCsv(ByVal wb As Object)
    Dim ws As Object
    Dim bookFolder As String
    Dim folder As String
    Dim besidePath As String
    Dim storePath As String
    Dim csvPath As String
    Dim csvText As String
    Dim problem As String

    ' Set the handler only once: LibreOffice keeps "On Error Resume Next"
    ' for called procedures even after a later "On Error GoTo".
    On Error GoTo Failed
    Set ws = wb.Worksheets(1)
    SetScreenUpdating False
    If throughRanges Then
        StartSheet ws, Nothing
    Else
        StartSheet ws, CalcSheetOf(wb)
    End If

    bookFolder = WorkbookFolder()
    folder = LocalFolder(bookFolder)
    If Len(folder) > 0 Then
        besidePath = CsvFilePath(folder)
        storePath = VirtualStoreCsvPath(folder)
        csvPath = NewerCsv(besidePath, storePath)
    End If
    If Len(folder) = 0 And IsWebAddress(bookFolder) Then
        ShowNotSynced bookFolder
    ElseIf Len(csvPath) = 0 Then
        ShowNotFound besidePath, storePath
    Else
        csvText = ReadWholeFile(csvPath)
        PresentRows csvText
        FormatTable ws, RowsWritten(), TableWidth()
        SetUpPage ws, FileDate(csvPath)
    End If

Finish:
    SetScreenUpdating True
    Exit Sub

Failed:
    problem = Err.Description
    If Len(problem) = 0 Then problem = ErrorNumberText(Err.Number)
    Resume ShowProblem
ShowProblem:
    On Error Resume Next
    Close
    WriteRowsLeftInBlock
    ' What was written stays; the reason follows it.
    ShowMessage NotShownCompletelyText(problem), csvPath
    GoTo Finish
End Sub

' This workbook's folder: ThisWorkbook.Path, or the one PresentInBookAt gives.
Private Function WorkbookFolder() As String
    If folderGiven Then
        WorkbookFolder = givenFolder
    Else
        WorkbookFolder = ThisWorkbook.Path
    End If
End Function

Private Sub SetScreenUpdating(ByVal onOff As Boolean)
    On Error Resume Next
    Application.ScreenUpdating = onOff
End Sub

' Nothing the user needs to save: closing the presented workbook asks
' nothing, while saving it still asks for a name and a place.
Private Sub MarkSaved(ByVal wb As Object)
    On Error Resume Next
    wb.Saved = True
End Sub
