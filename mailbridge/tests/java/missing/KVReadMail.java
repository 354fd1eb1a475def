// A mailbox reading class whose methods all have other signatures than the
// bridge looks up: every lookup fails.
public class KVReadMail {
    // The second object made is an observer without a Java object: its
    // GetErrorMsg returns the bridge's messages as they stand.
    private static int made;
    public KVReadMail() {
        if (made++ == 1)
            throw new IllegalStateException("observer");
    }
    public String ReadMail(String workgroup) { return "wrong"; }
    public long GetMailCount(String serverType) { return 1; }
    public int GetErrorMsg() { return 1; }
    public int GetEmailFromAddress() { return 1; }
    public int GetEmailFromLabel() { return 1; }
    public int GetEmailReplyTo() { return 1; }
    public int GetEmailSentDate() { return 1; }
    public int GetEmailSubject() { return 1; }
    public int GetEmailBody() { return 1; }
    public int GetEmailAttachmentNames() { return 1; }
    public int GetDebugMsg() { return 1; }
}
