import java.lang.management.ManagementFactory;

// Test double of the mailbox reading class: ReadMail records its arguments
// (each flag as Java sees it, and whether it is the value 1), GetMailCount
// answers the number in its server name, and every getter answers with its
// name and what the last ReadMail recorded. GetDebugMsg describes the VM:
// its options, its class path and the number of attached threads.
public class KVReadMail {
    private String recorded = "";

    public KVReadMail() {}

    private static String flag(boolean b) {
        return b + "/" + (b ^ true);
    }

    public String ReadMail(String workgroup, String serverType, String serverName, String user,
                           String password, String attachmentDir, boolean saveAttachments,
                           boolean saveRaw, boolean delete, boolean debug) {
        String[] args = {workgroup, serverType, serverName, user, password, attachmentDir};
        StringBuilder text = new StringBuilder();
        for (String arg : args)
            text.append(arg == null ? "<null>" : "[" + arg + "]" + arg.length());
        text.append(" ").append(flag(saveAttachments)).append(" ").append(flag(saveRaw));
        text.append(" ").append(flag(delete)).append(" ").append(flag(debug));
        recorded = text.toString();
        return "read " + recorded;
    }

    public int GetMailCount(String serverType, String serverName, String user, String password,
                            boolean debug) {
        recorded = "count [" + serverType + "][" + serverName + "][" + user + "][" + password
                   + "] " + flag(debug);
        return Integer.parseInt(serverName);
    }

    public String GetErrorMsg() { return "GetErrorMsg " + recorded; }
    public String GetEmailFromAddress() { return "GetEmailFromAddress " + recorded; }
    public String GetEmailFromLabel() { return "GetEmailFromLabel " + recorded; }
    public String GetEmailReplyTo() { return "GetEmailReplyTo " + recorded; }
    public String GetEmailSentDate() { return "GetEmailSentDate " + recorded; }
    public String GetEmailSubject() { return "GetEmailSubject " + recorded; }
    public String GetEmailBody() { return "GetEmailBody " + recorded; }
    public String GetEmailAttachmentNames() { return "GetEmailAttachmentNames " + recorded; }

    public String GetDebugMsg() {
        StringBuilder text = new StringBuilder("options=");
        text.append(String.join(" ", ManagementFactory.getRuntimeMXBean().getInputArguments()));
        text.append(" classpath=").append(System.getProperty("java.class.path"));
        text.append(" attached=").append(attachedThreads());
        return text.toString();
    }

    // Threads that native code attached are the live threads that are not
    // daemons (the VM's own threads are).
    private static long attachedThreads() {
        return Thread.getAllStackTraces().keySet().stream().filter(t -> !t.isDaemon()).count();
    }

}
